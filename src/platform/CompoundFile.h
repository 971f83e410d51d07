// The compound file (OLE2), the container of the binary workbook: whether it reads as one
// whose workbook stream a reader finds whole, told from its structure alone.
#pragma once

#include <functional>
#include <string>

#include "platform/TempFiles.h"

namespace dv {

// Why the compound file `file` does not read as one whose workbook stream ("Workbook" or
// "Book") a reader finds whole: its header, its sector tables (FAT, DIFAT, mini FAT) and
// directory, and the chain of sectors of that stream must lie in the file and agree with
// each other, and the stream begin with a BIFF start record. Empty when it reads.
// Reads the header, the tables and the directory, not the stream's bytes; ends early (a
// reason) once `stopped` says so.
// A book saved with a password to open it (an encrypted package, or a binary workbook
// with its encryption record) is refused as ProtectedBook.
std::string CompoundFault(NativeFile& file, const std::function<bool()>& stopped = {});

// Why a workbook saved with a password to open it is not read.
inline constexpr const char* ProtectedBook = "パスワードで保護されたブックです";

} // namespace dv
