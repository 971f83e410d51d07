// CSV or TAB-separated data to plain text (processings 3 and 1003): the delimiters are
// deleted or replaced by a text, and optionally every field is padded with blanks to
// its column's width, which gives fixed-width records. The dialog (CCsvToTxt) edits
// the options; the worker writes the output of the processing protocol, and the
// commit chooses the delimiter again (the text has none any more).
#pragma once

#include <string>
#include <string_view>

#include "platform/Ui.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

// Profile section "CsvToTxt".
struct CsvToTxtOptions {
    static constexpr const char* Section = "CsvToTxt";
    int Comma = 1;    // 1 delete the delimiters, 2 replace them by Moji
    std::string Moji; // the replacement text (CP932)
    int RecMent = 1;  // 1 pad every field to its column's width, 0 no filling

    // Every setting: its key, member, default and range.
    static const SettingList<CsvToTxtOptions>& Settings();
    void Load(Profile& p);
    // The two choices before the replacement text's check (SaveChoices), then the text (Save).
    void SaveChoices(Profile& p) const;
    void Save(Profile& p) const;
    // The text that takes a delimiter's place: empty when deleting.
    std::string Replacement() const { return Comma == 2 ? Moji : std::string(); }
};

// 0 when the options can run with the data's delimiter, else the message of the
// refusal: 30008 (replacing by an empty text) or 30031 (a text holding the delimiter).
int CheckCsvToTxtOptions(const CsvToTxtOptions& options, const std::string& delimiter);

// The text padded on the right with blanks to the width of field `field` (the store's
// measured widths); a longer text is cut to the width.
std::string PadFieldToWidth(const WorkStore& store, int field, std::string_view text);

// The worker: every record of the working file into the output file (begun by the
// caller). A record the store could not load again (over 30,000 bytes, or more than
// 2,000 comma-separated fields once the commit reads the text as CSV) stops the run
// with 30136. The commit that follows chooses the delimiter again. 1 written, 0
// stopped (message shown) or a failed read.
int ConvertDelimitedToText(WorkStore& store, UiOwner owner, const CsvToTxtOptions& options);

} // namespace dv
