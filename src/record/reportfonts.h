#pragma once
// The report's faces travel with the program, so that a PDF made on Windows, under wine or on
// Linux embeds the same Liberation Sans whatever other fonts the machine has, and breaks its
// lines in the same places.

// Registers the program's Liberation Sans (regular and bold) under the family name the report
// asks for. Call on the GUI thread at the start of a report, before any page is drawn; later
// calls do nothing. False if a face could not be registered (the system's fonts are used then).
bool loadReportFonts();
