/*
 * Computes a number from several fields of a record by a formula and inserts it as a new field.
 * CollectFormulaTerms turns the user's marks into terms in formula order and CheckFormulaTerms
 * rules on them. ComputeFormulaFields then goes through the records and calls EvaluateFormula for
 * those in the target range, which reads the values with ReadTerm and joins them by precedence or
 * from left to right. A record that cannot be computed gets a substitute text and does not stop
 * the run.
 */
#include "shori/field/FieldEnzan.h"

#include <algorithm>
#include <cmath>

#include "common/AppState.h"
#include "common/Numbers.h"
#include "common/SettingList.h"
#include "platform/Profile.h"

namespace dv {

namespace {

constexpr const char* kSection = "FieldEnzan";
constexpr int kLastGroup = 1; // the formula confirmed last, saved as it is confirmed

// A term's value for one record.
struct TermValue {
    double Value = 0;
    // False when the record is too short to have the field; the term then drops out of the
    // formula. An empty field is present, with the value 0.
    bool Present = false;
};

// Reads a term's field; false when the record becomes incomputable.
bool ReadTerm(std::string_view field, int mark, const FormulaOptions& o, std::string& scratch, TermValue& v) {
    const bool divides = mark == MarkDiv;
    v.Present = true;
    v.Value = 0;
    // An empty field counts as 0 whatever NonNum says, except as a divisor, where it makes the
    // record incomputable.
    if (field.empty()) return !divides;
    scratch.clear();
    bool number = true;
    for (char c : field) {
        // In tab-delimited data "1,234" is read as 1234. When the delimiter is the comma, a comma
        // inside a field is kept and makes it not a number.
        if (c == ' ' || (c == ',' && o.Delimiter != ',')) continue;
        scratch.push_back(c);
        if (!((c >= '0' && c <= '9') || c == '.')) number = false;
    }
    // Also reached by a field of spaces alone. With NonNum the value stays at the 0 set above,
    // which is why a divisor fails here even then.
    if (scratch.empty() || !number) return o.NonNum && !divides;
    // Digits, one point, digits, read by the data's number reader: a second point and
    // what follows are not read, a lone point reads 0. A number beyond the double range
    // reads as infinite and one below it as 0, and the formula goes on with them.
    v.Value = DecimalValue(scratch);
    return !(divides && v.Value == 0);
}

bool Apply(double& result, int mark, double value) {
    switch (mark) {
    case MarkSub:
        result -= value;
        break;
    case MarkMul:
        result *= value;
        break;
    case MarkDiv:
        result /= value;
        break;
    default:
        result += value;
        break;
    }
    // Catches overflow and also NaN, such as 0 times an infinite value.
    return std::isfinite(result);
}

// Precedence: every chain of "×" and "÷" folds from the left into its last term,
// which takes the mark of the term in front of the chain; then the sum.
bool ByPrecedence(std::vector<TermValue>& v, std::vector<int>& marks, double& result) {
    // For 10 － 6 ÷ 3 × 2 the division leaves 2 in the third term with the mark "－", the
    // multiplication leaves 4 in the fourth, again with "－", and the sum is 10 － 4 = 6.
    for (size_t k = 1; k < v.size(); ++k) {
        if (marks[k] != MarkMul && marks[k] != MarkDiv) continue;
        if (v[k - 1].Present && v[k].Present) {
            double product = v[k - 1].Value;
            if (!Apply(product, marks[k], v[k].Value)) return false;
            v[k].Value = product;
        } else if (v[k - 1].Present) {
            // An absent right factor passes the left value on unchanged, so 2 × (absent) is 2.
            // When the left one is absent, the right value simply stays.
            v[k] = v[k - 1];
        }
        // The value now lives in term k; left present, it would be added a second time in the sum.
        v[k - 1].Present = false;
        marks[k] = marks[k - 1];
    }
    // A chain that begins at the first term has emptied v[0]. For 2 × 3 ＋ 4 the sum starts at 0,
    // adds the 6 that now carries the mark MarkFirst, then the 4.
    result = v[0].Present ? v[0].Value : 0;
    for (size_t k = 1; k < v.size(); ++k)
        if (v[k].Present && !Apply(result, marks[k] == MarkSub ? MarkSub : MarkAdd, v[k].Value)) return false;
    return true;
}

// Applies the marks as they come: 1 ＋ 2 × 3 gives 9. The first term present sets the starting
// value and its own mark is not applied.
bool LeftToRight(const std::vector<TermValue>& v, std::span<const FormulaTerm> terms, double& result) {
    bool present = v[0].Present;
    result = present ? v[0].Value : 0;
    for (size_t k = 1; k < v.size(); ++k) {
        if (!v[k].Present) continue;
        if (!present) {
            result = v[k].Value;
            present = true;
        } else if (!Apply(result, terms[k].Mark, v[k].Value)) {
            return false;
        }
    }
    if (!present) result = 0;
    return true;
}

std::string WithoutFinalPoint(std::string text) {
    // EvaluateFormula passes the substitute text through here as well, so a MojiNG of "NG." is
    // written as "NG".
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

} // namespace

std::string EvaluateFormula(std::span<const std::string_view> fields, std::span<const FormulaTerm> terms,
                            const FormulaOptions& o) {
    thread_local std::vector<TermValue> values;
    thread_local std::vector<int> marks;
    thread_local std::string scratch;
    if (terms.empty()) return WithoutFinalPoint(FormatFixed(0, o.Shosu, o.NonZero != 0));
    // The buffers outlive the call to save allocations per record, so values left from the
    // previous record must be reset, or an absent term would reuse them.
    values.assign(terms.size(), TermValue{});
    marks.resize(terms.size());
    for (size_t k = 0; k < terms.size(); ++k) {
        marks[k] = terms[k].Mark;
        const int f = terms[k].Field;
        if (f < 0 || static_cast<size_t>(f) >= fields.size()) continue; // absent
        if (!ReadTerm(fields[static_cast<size_t>(f)], terms[k].Mark, o, scratch, values[k]))
            return WithoutFinalPoint(o.MojiNG);
    }
    double result = 0;
    const bool ok = o.EnsanYusen ? ByPrecedence(values, marks, result) : LeftToRight(values, terms, result);
    // The finite test is needed besides ok: a starting value does not go through Apply, so an
    // infinite field that is the only term present would otherwise get by.
    if (!ok || !std::isfinite(result)) return WithoutFinalPoint(o.MojiNG);
    return WithoutFinalPoint(FormatFixed(result, o.Shosu, o.NonZero != 0));
}

const SettingList<FieldEnzanOptions>& FieldEnzanOptions::Settings() {
    using O = FieldEnzanOptions;
    using F = FormulaOptions;
    // clang-format off
    static const SettingList<F> formula{
        Int("EnsanYusen", &F::EnsanYusen, 0, 1).OrElse(0),
        Int("Shosu", &F::Shosu, 0, 7),
        Text("MojiNG", &F::MojiNG),
        Flag("NonNum", &F::NonNum),
        Flag("NonZero", &F::NonZero),
    };
    static const SettingList<O> list = SettingList<O>{
        Int("MaeField", &O::MaeField, 0, FieldCountPlus(0)),
        Text("Last", &O::Last).SavedIn(kLastGroup),
    }.Add(Within(&O::Formula, formula));
    // clang-format on
    return list;
}

void FieldEnzanOptions::Load(Profile& p, int fieldCount) {
    // The field count is the upper limit for MaeField, so a position saved with a wider file is
    // brought back into range.
    Settings().Load(p, kSection, *this, {fieldCount});
}

void FieldEnzanOptions::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

void FieldEnzanOptions::SaveLast(Profile& p) const {
    Settings().SaveGroup(p, kSection, *this, kLastGroup);
}

// With order {2, 0, 1} and marks {3, 0, 1} the terms are field 2 as the first and field 0 with
// "－"; column 1 has mark 0 and is left out.
std::vector<FormulaTerm> CollectFormulaTerms(std::span<const int> order, std::span<const int> marks) {
    std::vector<FormulaTerm> terms;
    for (int column : order)
        if (column >= 0 && static_cast<size_t>(column) < marks.size() &&
            marks[static_cast<size_t>(column)] > 0)
            terms.push_back({column, marks[static_cast<size_t>(column)]});
    return terms;
}

int CheckFormulaTerms(std::span<const FormulaTerm> terms) {
    // The empty case has to come first, since the next test reads terms[0]. Terms that pass all
    // the tests number at least two, with a single MarkFirst, in front.
    if (terms.empty()) return 30356;
    if (terms[0].Mark != MarkFirst) return 30357;
    if (terms.size() == 1) return 30358;
    if (std::count_if(terms.begin(), terms.end(), [](const FormulaTerm& t) { return t.Mark == MarkFirst; }) >
        1)
        return 30360;
    return 0;
}

std::string FormulaText(std::span<const FormulaTerm> terms, int maeField) {
    static const char* const kOperators[] = {"", "", " ＋ ", " － ", " × ", " ÷ "};
    std::string text;
    for (size_t k = 0; k < terms.size(); ++k) {
        // The clamp keeps a mark outside 0 to 5 from indexing past the table.
        if (k > 0) text += kOperators[std::clamp(terms[k].Mark, 0, 5)];
        text += std::to_string(terms[k].Field + 1);
    }
    text += maeField == 0 ? std::string("= 1の前") : "= " + std::to_string(maeField) + "の後";
    return text;
}

int ComputeFormulaFields(WorkStore& store, UiOwner owner, RecordRange range,
                         std::span<const FormulaTerm> terms, const FieldEnzanOptions& o) {
    // A copy, because o is const and the delimiter has to be filled in: ReadTerm needs it to
    // decide what a comma means.
    FormulaOptions formula = o.Formula;
    const std::string& d = App().FieldDelimiter;
    formula.Delimiter = d.empty() ? ',' : d[0];
    std::string result;
    // Records outside the target range get an empty result field in the same place.
    return FieldLoop(store, owner, AllRecordsRange()).RunRecords([&](const FieldRecord& r, std::string& out) {
        // MaeField 0 lets every record through, as the result then goes in front.
        if (r.Count() < o.MaeField) return false;
        result.clear();
        // The cleared result stays empty outside the range, so the columns after it still line up
        // across the file.
        if (range.Contains(r.Index)) result = EvaluateFormula(r.Fields, terms, formula);
        return InsertFieldAt(r.Fields, r.Delimiter, o.MaeField, InsertSide::AfterPosition, result, out);
    });
}

} // namespace dv
