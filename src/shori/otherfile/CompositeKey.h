// Composite keys of the key-matching commands: the texts of up to five key fields of a
// line joined without separator, in one of two forms.
//  * Marked: each pair contributes "■" (0x81 0xA1) when its field number is 0 or its
//    field is empty, else the field, normalised on its own when an option is on (a field
//    the normalisation empties contributes nothing). Used to delete and update records.
//  * Plain: the fields named by numbers within 1..fieldLimit, nothing for the others,
//    the whole key normalised once when an option is on. Used to add fields and to
//    match files, so that one data field can match two fields of the other file.
#pragma once

#include <string>
#include <string_view>

#include "common/CompareKey.h"
#include "shori/otherfile/OtherFile.h"

namespace dv {

class AppState;

enum class KeyForm { Marked, Plain };

class CompositeKeyBuilder {
public:
    // `delimiter`: the byte the line is cut at ("," for the other file, the data's
    // delimiter for records). `fieldLimit`: the highest field number used (Plain only).
    CompositeKeyBuilder(AppState& app, KeyForm form, const KeyFields& fields, char delimiter,
                        const MatchOptions& options, int fieldLimit = 0);

    // The key of one line; the text stays valid until the next call.
    const std::string& Build(std::string_view line);

private:
    AppState& app_;
    KeyForm form_;
    KeyFields fields_;
    char delimiter_;
    MatchOptions options_;
    int fieldLimit_;
    bool anyOption_;
    std::string key_;
};

} // namespace dv
