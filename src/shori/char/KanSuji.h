// Kanji numerals (processing 56): numbers inside the target fields written in kanji
// become Arabic numbers, or Arabic numbers become kanji; all other text is kept.
//
// Values are read in 64 bits: a kanji number whose value does not fit, and, towards the
// formal kanji form, an integer part of more than 16 digits (beyond 千兆), are left as
// they stand rather than wrapped or cut.
#pragma once

#include <string>
#include <string_view>

#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

struct KanSujiOptions {
    int Houhou = 0;     // 0 kanji -> Arabic, 1 Arabic -> kanji
    int OnePass = 1;    // kanji -> Arabic: a lone 一 stays
    int AddSepa = 0;    // kanji -> Arabic: 0 digits, 1 thousands separators, 2 kanji group units
    int Hyouki = 0;     // Arabic -> kanji: 0 formal, 1 plain digits, 2 plain with group units
    int AddKanSepa = 0; // Arabic -> kanji, plain form: "、" every three digits

    // Every setting: its key, member, default and range.
    static const SettingList<KanSujiOptions>& Settings();
    void Load(Profile& p);
    void Save(Profile& p) const;
};

std::string ConvertKanjiToArabic(std::string_view field, const KanSujiOptions& o);
std::string ConvertArabicToKanji(std::string_view field, const KanSujiOptions& o);

int ConvertKanSuji(WorkStore& store, UiOwner owner, RecordRange range, const KanSujiOptions& o);

} // namespace dv
