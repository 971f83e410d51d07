// The copies the office suite reads instead of a user's workbook, written as the check
// reads the workbook (WorkbookCheck.h): a single document's bytes as they were read, or a
// package of the parts that change what the suite shows, under names of our own, with a
// map and relationships written anew that name only them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/TempFiles.h"
#include "platform/TextDecode.h"
#include "platform/ZipPackage.h"
#include "platform/ZipWriter.h"

namespace dv {

// The folder of the work folder that holds the checked copies.
inline constexpr const char* CheckedFolder = "checked";

// Why a copy could not be written, for the user.
inline constexpr const char* CopyFailed = "一時ファイルの作成に失敗しました";

// A copy in the work folder's CheckedFolder.
struct CheckedCopy {
    std::string Path; // empty when none was written
    // Removes the copy when the last holder goes.
    std::shared_ptr<void> Hold;
    // Why none was written (empty when stopped).
    std::string Reason;
    explicit operator bool() const { return !Path.empty(); }
};

// Reads `file` (`size` bytes) in blocks from its start, hands each to `feed` and writes
// it to a new copy named with `extension`; none when stopped or a read or write failed.
CheckedCopy CopyWhole(NativeFile& file, int64_t size, const char* extension,
                      const std::function<bool()>& stopped, std::atomic<int64_t>* done,
                      const std::function<void(const char*, size_t)>& feed);

// A new copy ("csv") of the copy `raw` of a text, decoded from `code` into UTF-8; none
// when stopped, or when the text does not decode or the copy cannot be written (Reason).
// `feed` is handed the decoded UTF-8 block by block.
CheckedCopy DecodedCopy(const std::string& raw, TextCode code, const std::function<bool()>& stopped,
                        const std::function<void(const char*, size_t)>& feed = {});

// The code a web page's head names in a meta element (`<meta charset=...>` or a
// Content-Type's `charset=`), where it is one the decoder knows; false when it names none.
bool PageCharset(std::string_view head, TextCode& code);

// A new copy named with `extension` that holds `bytes`; none when it cannot be written.
CheckedCopy BytesCopy(std::string_view bytes, const char* extension);

// A new copy ("html") of the copy `raw` of a web page, decoded from `code` into UTF-8 as
// DecodedCopy does, which starts with a meta element naming UTF-8; the charsets the
// page's own meta elements name in its first block are made UTF-8 too, so that none of
// them names the bytes' former set.
CheckedCopy PageCopy(const std::string& raw, TextCode code, const std::function<bool()>& stopped,
                     const std::function<void(const char*, size_t)>& feed = {});

// The copy of a package ("xlsx"), part by part.
class PackageCopy {
public:
    // Makes the copy's file; false when it cannot be made.
    bool Create();
    // Copies the part `entry` of the package under `name` as `part` reads it: its packed
    // bytes, with the method, sizes and CRC the package records for it.
    void Copy(const ZipEntry& entry, const std::string& name, ZipPart& part);
    // The type the map gives a part copied ("/xl/..."); the first is the workbook's.
    void Override(std::string part, std::string type);
    // A relationship of the workbook to a part copied.
    void Relate(const std::string& id, const std::string& type, const std::string& target);
    // A relationship of the part copied as `source` ("" the package itself) to a part
    // copied (`target` from the source's folder), or to a target outside the package.
    void Relate(const std::string& source, const std::string& id, const std::string& type,
                const std::string& target, bool external);
    // Writes the map, the package's relationship to the workbook (of `officeType`) and
    // the relationships given, and ends the package.
    CheckedCopy Finish(const std::string& officeType);

private:
    CheckedCopy copy_;
    ZipWriter zip_;
    std::vector<std::pair<std::string, std::string>> overrides_;
    std::map<std::string, std::string> relationships_; // by source: the elements
};

} // namespace dv
