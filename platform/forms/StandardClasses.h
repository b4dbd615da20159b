// The platform's standard component classes that a form description may name.
#pragma once

// Registers TTimer, TImage, TDriveComboBox and TDirectoryListBox for the form reader.
void RegisterStandardClasses();
