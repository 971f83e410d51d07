// A start of the core, with the window or without (a benchmark, a tool).
#pragma once

#include "platform/InstanceLock.h"
#include "platform/Ui.h"

namespace dv {

// Takes the work folder's lock for `lock` and, when this start holds it, tells of each save
// into a file of several names that a kill stopped (TellUnfinishedWriteBacks: their records
// lie in the work folder), then removes what earlier runs left there (ClearWorkFolder: the
// checked copies of workbooks among it). A start that does not hold the lock removes
// nothing.
InstanceLock::Result StartCore(InstanceLock& lock);

// For each unfinished write-back recorded in the work folder the lock holds
// (FindUnfinishedWriteBacks): a message naming the file saved to, the names that hold the
// file saved into now (proven by identity, birth time and bytes), a name that holds
// another file since (never written), whether the file is cut or as it was, and where the
// whole text being saved lies, or that it is gone; where it lies, asks whether to write
// that text into the file saved into: yes puts it back (PutBackWriteBack; a failure keeps
// the record for the next start), no leaves the files as they are. A record that does not
// read, or whose folder cannot be reached, is told as far as it can be, and asked whether
// it is told again at the next start (no removes it).
void TellUnfinishedWriteBacks(UiOwner owner);

} // namespace dv
