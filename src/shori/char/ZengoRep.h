// Before/after-conditioned replacement (processing 60): a search term is replaced in the
// target fields only where the text right before and right after it meets that side's
// condition (none, equals a string, differs from it, or a character of checked
// classes). A survey runs the same matching read-only and lists the hits with their
// context and their byte offset in the working file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/CharClass.h"
#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

struct ZengoRepOptions {
    enum Kind { NoCondition, Equals, Differs, Classes };
    std::string Goku1;                                    // search term
    std::string Goku2;                                    // replacement
    std::array<int, 2> Joken{};                           // per side: 0 before, 1 after
    std::array<std::string, 2> SideMoji{};                // the strings of Equals and Differs
    std::array<std::array<int, CharTypeCount>, 2> Type{}; // checked classes per side

    // Every setting: its key, member, default and range.
    static const SettingList<ZengoRepOptions>& Settings();
    void Load(Profile& p);
    // As ReadConditionSettings checks them: the term, the replacement, then per side its
    // condition and (once a string it needs is there) its string and classes.
    void SaveTerm(Profile& p) const;
    void SaveReplacement(Profile& p) const;
    void SaveSideKind(Profile& p, size_t side) const;
    void SaveSide(Profile& p, size_t side) const;
};

// Which edit a refused check puts the focus on.
enum class ZengoBox { None, Term, Replacement, Before, After };

// ReadConditionSettings after the dialog filled `options`: checks them in order and
// writes each value once its check passed (what was written before a refusal stays).
// The replacement holding the delimiter asks (30342) on data of more than one field.
// 1 when the run or survey may go on; 0 after a message, with `box` the edit to focus.
int ReadConditionSettings(const ZengoRepOptions& options, Profile& p, UiOwner owner, char delimiter,
                          int fieldCount, ZengoBox& box);

// One hit as the survey lists it.
struct SurveyHit {
    std::string Text;   // the examined context around the term
    int64_t Offset = 0; // byte offset of the term in the working file
};
inline constexpr size_t MaxSurveyRows = 3000;

class ZengoMatcher {
public:
    explicit ZengoMatcher(const ZengoRepOptions& options);
    // ReplaceWithConditions: the field with every qualifying occurrence replaced, into
    // `out`; false when none qualified. With `rows` (the survey) hits are listed,
    // `base` being the field's offset in the working file.
    bool ReplaceWithConditions(std::string_view field, std::string& out,
                               std::vector<SurveyHit>* rows = nullptr, int64_t base = 0);
    int64_t Hits = 0; // qualifying occurrences so far

private:
    bool Side(int side, std::string_view f, size_t at, size_t before, std::string& context) const;

    const ZengoRepOptions& o_;
};

// The replacement run over the target range (ReplaceInTargetRange): 1 when written,
// 0 after a failure. `hits` gets the number of replacements.
int ReplaceInTargetRange(WorkStore& store, UiOwner owner, RecordRange range, const ZengoRepOptions& options,
                         int64_t& hits);

// The survey over the target range: hits (the first MaxSurveyRows) into `rows`, and
// the number of all hits. 0 when the working file could not be read.
int SurveyTargetRange(WorkStore& store, UiOwner owner, RecordRange range, const ZengoRepOptions& options,
                      std::vector<SurveyHit>& rows, int64_t& hits);

} // namespace dv
