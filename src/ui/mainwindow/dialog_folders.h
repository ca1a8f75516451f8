#pragma once
// Where the file dialogs start: the folder the user last chose a file in,
// remembered across starts; the first time, the user's documents folder.
// Never the working folder, which is the program's own (/usr/bin when
// installed).

#include <QString>

class QSettings;

namespace dialog_folders {

// The settings the window keeps its preferences in.
QSettings *openPreferences();
// The shipped examples: beside the program, in the installed data folder, or
// (run from a build tree) in a folder above it; empty when there are none.
QString examplesFolder(const QString &programFolder);
// The user's documents folder, or the home folder when there is none.
QString documentsFolder();
enum class Purpose { Open, Save };
// A save starts in the documents folder when the last folder cannot be
// written (the shipped examples, a folder made read-only since).
QString startFolder(QSettings &settings, Purpose purpose);
// Remembers the folder of a file the user chose.
void remember(QSettings &settings, const QString &chosenFile);

} // namespace dialog_folders
