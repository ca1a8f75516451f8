#pragma once
// Where the programs look for their optional data (the voice files in WAV/).

#include <QString>

// The installed share folder when the program runs from the installed bin
// folder; its own folder when it runs from a build tree.
QString programDataFolder();
