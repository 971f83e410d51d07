// Appending files (processing 0): the records of other text files go in front of the
// loaded data (a processing with one undo level) or at their end (in place, no undo),
// or, with nothing loaded, the chosen files become the data, with the settings of
// AddReadOptions. The dialog (CAddRead) edits the settings and chooses the files.
#pragma once

#include <string>
#include <vector>

#include "document/AddReadOptions.h"
#include "platform/Ui.h"

namespace dv {

class Profile;
class WorkStore;

// Validates the first record (1 .. 10; else 30420, error icon, and nothing stored) and
// stores the three settings in `options` and the profile. 1 stored.
int ReadAddReadOptions(UiOwner owner, Profile& p, int firstRec, int addJun, int addPos,
                       AddReadOptions& options);

// Writes the chosen files (each from the first record on, normalised to the data's
// delimiter by AppendFileToData) and then the loaded records into the output of the
// processing protocol, which the caller has begun and commits. With a first record
// above 1 the question 30021 is asked first: cancel fails, yes takes every file whole
// and stores "FirstRec" 1. 1 written; 0 failed (message shown).
int PrependFilesToData(WorkStore& store, UiOwner owner, AddReadOptions& options, const std::string& folder,
                       std::vector<std::string> names);

} // namespace dv
