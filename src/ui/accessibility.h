#pragma once
// How the program's own widgets appear to screen readers (AT-SPI, UI Automation).

// Installs the interfaces of the announcer, the text boxes and the panels; once is enough.
void installAccessibleInterfaces();
