/*
 * Joins the key fields of a line in the order of fields_, reusing key_ as the buffer, so a caller
 * that needs a key after the next Build must copy it. Whether any match option is on is worked out
 * once in the constructor, which spares plain comparisons the normalisation.
 */
#include "shori/otherfile/CompositeKey.h"

#include <algorithm>

namespace dv {

namespace {
// "■" in CP932.
constexpr std::string_view kEmptyMark = "\x81\xA1";
} // namespace

CompositeKeyBuilder::CompositeKeyBuilder(AppState& app, KeyForm form, const KeyFields& fields, char delimiter,
                                         const MatchOptions& options, int fieldLimit)
    : app_(app), form_(form), fields_(fields), delimiter_(delimiter), options_(options),
      fieldLimit_(fieldLimit),
      anyOption_(std::any_of(options.begin(), options.end(), [](int o) { return o != 0; })) {}

const std::string& CompositeKeyBuilder::Build(std::string_view line) {
    key_.clear();
    // For fields 2, 0 and 3 of "a,b,", this form gives "b■■" and the plain one just "b", with no
    // options on.
    if (form_ == KeyForm::Marked) {
        for (int f : fields_) {
            const std::string_view field = f > 0 ? TokenView(line, f, delimiter_) : std::string_view();
            if (field.empty())
                key_.append(kEmptyMark);
            else if (anyOption_)
                key_.append(NormalizeForMatch(app_, std::string(field), options_));
            else
                key_.append(field);
        }
        return key_;
    }
    for (int f : fields_)
        if (f >= 1 && f <= fieldLimit_) key_.append(TokenView(line, f, delimiter_));
    if (anyOption_) key_ = NormalizeForMatch(app_, std::move(key_), options_);
    return key_;
}

} // namespace dv
