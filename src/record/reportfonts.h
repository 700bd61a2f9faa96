#pragma once
// The report's faces travel with the program, so that a PDF made on Windows, under wine or on
// Linux embeds the same Liberation Sans whatever fonts the machine has, and breaks its lines in
// the same places.

// Makes the program's own Liberation Sans (regular and bold) the one the report's family name
// finds. Call on the GUI thread at the start of a report, before any page is drawn; later calls
// do nothing. False if a face could not be registered (the system's fonts are used then).
bool loadReportFonts();
