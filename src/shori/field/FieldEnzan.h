// Field arithmetic (processing 65): one number per target record computed from
// several of its fields by a formula, inserted as a new field after a chosen
// position; and the evaluation of the formula for one record.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

// Marks of a term: 0 "□" (not used), 1 the first term, 2 "＋", 3 "－", 4 "×", 5 "÷".
enum FormulaMark { MarkNone = 0, MarkFirst = 1, MarkAdd = 2, MarkSub = 3, MarkMul = 4, MarkDiv = 5 };

struct FormulaTerm {
    int Field = 0; // 0-based
    int Mark = MarkFirst;
};

struct FormulaOptions {
    int EnsanYusen = 1;   // 1 operator precedence, 0 left to right
    int Shosu = 0;        // decimals 0..7
    std::string MojiNG;   // the text of an incomputable record (CP932)
    int NonNum = 0;       // 1: a field that is not a number counts as 0
    int NonZero = 0;      // 1: unneeded zeros of the decimal part are left off
    char Delimiter = ','; // other than ",": "," in a field is a thousands separator
};

// The result text of one record with the fields `fields`. Never fails: a record whose
// formula cannot be computed (a "÷" by 0, a field that is not a number, a value or
// result that is not finite) gives MojiNG. A final "." is removed from any result.
std::string EvaluateFormula(std::span<const std::string_view> fields, std::span<const FormulaTerm> terms,
                            const FormulaOptions& o);

struct FieldEnzanOptions {
    FormulaOptions Formula;
    int MaeField = 0; // the result goes after this 1-based field; 0: in front
    std::string Last; // the formula confirmed last, as FormulaText gives it (UTF-8)

    // Every setting: its key, member, default and range.
    static const SettingList<FieldEnzanOptions>& Settings();
    // MaeField is clamped to 0..fieldCount.
    void Load(Profile& p, int fieldCount);
    // Everything but Last, which SaveLast writes once the formula is confirmed.
    void Save(Profile& p) const;
    void SaveLast(Profile& p) const;
};

// The terms of columns in display order: `order[i]` is the column shown i-th, and
// `marks[c]` the mark of column c (= field c).
std::vector<FormulaTerm> CollectFormulaTerms(std::span<const int> order, std::span<const int> marks);
// 0, or the message refusing the terms: 30356 none, 30357 the first is not "1",
// 30358 only one, 30360 more than one "1".
int CheckFormulaTerms(std::span<const FormulaTerm> terms);
// The formula as the confirmation shows it and "Last" keeps it (UTF-8), such as
// "3 ＋ 5 × 2= 6の後".
std::string FormulaText(std::span<const FormulaTerm> terms, int maeField);

// The worker: every record gets the result field (empty outside the target range)
// after field MaeField; a record with fewer fields gets none. 1 when written.
int ComputeFormulaFields(WorkStore& store, UiOwner owner, RecordRange range,
                         std::span<const FormulaTerm> terms, const FieldEnzanOptions& o);

} // namespace dv
