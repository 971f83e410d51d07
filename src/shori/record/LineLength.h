// Record length edit (processing 8): every record padded with blanks or cut to one
// byte length. Line-break insertion (processing 1): a file without line breaks cut
// into N-byte records, written beside it as "[TXT]" + its name.
#pragma once

#include <string>
#include <string_view>

#include "platform/Profile.h"
#include "platform/Ui.h"

namespace dv {

class Profile;
template <class S> class SettingList;

class WorkStore;

struct LineLengthParams {
    int SetMax = 0;    // 0: to the longest record, 1: to LineLen
    int LineLen = 100; // 1..30000

    // Every setting: its key, member, default and range.
    static const SettingList<LineLengthParams>& Settings();
    void Load(Profile& p);
    // The method before the records' lengths are checked (SaveMethod), then the length
    // (Save).
    void SaveMethod(Profile& p) const;
    void Save(Profile& p) const;
};

// False with 30024 when padding to the longest and every record has one length.
bool LineLengthNeeded(const WorkStore& store, UiOwner owner, const LineLengthParams& params);
// A record is written at exactly `length` bytes: its first FittedPrefixLength bytes and
// blanks after them. A double-byte character the cut would halve becomes a blank, so
// no record ends in a lone lead byte.
size_t FittedPrefixLength(std::string_view record, size_t length);
int LineLengthWorker(WorkStore& store, UiOwner owner, const LineLengthParams& params);

struct MakeLineParams {
    int RecordL = 0; // N
    int CRLF = 0;    // 0: CR LF, 1: LF, 2: CR

    // Every setting: its key, member, default and range.
    static const SettingList<MakeLineParams>& Settings();
    void Load(Profile& p);
    void Save(Profile& p) const;
};

// The length as the start button reads it: decimal digits up to the first other
// character (a comma ends it); -1 for an empty text.
long ReadLengthAtStart(const std::string& text);
// The length as the preview reads it: every comma removed first.
long ReadLengthWithoutCommas(const std::string& text);
// The preview text: CR and LF removed, CR LF after every n bytes, within 30,000 bytes.
std::string PreviewLineBreaks(std::string_view text, size_t n);
// "[TXT]" put in front of the file name, in the input's folder.
std::string MakeLineOutputPath(const std::string& input);
// Writes the output file in N-byte records, each with the line end; the bytes are not
// converted. 1 when complete; 0 after a reported failure (30007, 30003, 30039, 30001).
int MakeLineFile(UiOwner owner, const std::string& input, const MakeLineParams& params, std::string& output);

} // namespace dv
