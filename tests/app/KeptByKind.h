// What the walk of every processing holds a run to by the processing's kind: what it
// keeps of the records it was given. The walk's data give every run the shapes a record
// can take (WalkShapes: an empty last field, quoted fields holding the delimiter, quotes
// doubled inside them, a quoted line break, double-byte characters whose second byte is
// '\' or '|', an empty field inside, a long record, an odd count of records and a last
// line without CR LF), so that a run that loses or changes what it keeps shows it.
#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Cp932.h"
#include "support/WalkShapes.h"

namespace dv::test {

// What a processing keeps of the records it is given, by its kind. Each kind names the
// fields it targets (`Targets`, 1-based; the walk marks fields 1 and 2, and a dialog's own
// key or target field is given here); every other field of a record is kept byte for
// byte, quoting and all.
enum class Keeps {
    // Rewrites its target fields in place (the default): each record in its place, with
    // as many fields, every other field byte for byte where it was.
    OtherFieldsInPlace,
    // Adds, joins or splits fields: each record in its place, its other fields byte for
    // byte and in their order, new ones among them.
    OtherFieldsInOrder,
    // Moves whole fields: each record in its place, its fields those it had, byte for byte,
    // each as often, in any order; empty ones may be added (a record padded to the data's
    // columns).
    FieldsOfTheRecord,
    // Deletes or keeps whole records: each record one of the data's, byte for byte, in
    // their order.
    Records,
    // Orders whole records: the data's records, byte for byte, each as often, in any order.
    RecordsInAnyOrder,
    // Orders and deletes whole records: each record one of the data's, byte for byte, no
    // more often than the data hold it, in any order.
    SomeRecordsInAnyOrder,
    // Orders whole records by the key of its target field: the data's records byte for
    // byte, each as often, the records of one key in their order.
    RecordsByKey,
    // Joins records: each record the data's next ones byte for byte, joined with the
    // delimiter or with nothing; none lost.
    RecordsJoined,
    // Reshapes the bytes (cuts and pads lines, lays records out anew, adds records made
    // of its own): only the line ends are checked; its engine's test holds the rest.
    LineEndsOnly,
};

struct KeptRow {
    Keeps What = Keeps::OtherFieldsInPlace;
    std::set<int> Targets{1, 2};
    const char* Why = "";
};

// A processing without a row rewrites the marked fields 1 and 2 in place. The others say
// what they keep and why; a run that changes no data of its own (it writes files, opens
// data, shows a result) needs no row.
inline const std::map<int, KeptRow>& KeptByProcessing() {
    using K = Keeps;
    static const std::map<int, KeptRow> rows = {
        {1, {K::LineEndsOnly, {}, "it cuts the file's bytes into lines of N bytes"}},
        {3,
         {K::LineEndsOnly,
          {},
          "it takes the delimiters out or replaces them, or pads fields to fixed widths"}},
        {1003,
         {K::LineEndsOnly,
          {},
          "it takes the delimiters out or replaces them, or pads fields to fixed widths"}},
        {4, {K::LineEndsOnly, {}, "it cuts each line at the ruler's columns"}},
        {5, {K::RecordsByKey, {1}, "it sorts the records by field 1, a stable sort"}},
        {6,
         {K::SomeRecordsInAnyOrder,
          {},
          "it deletes or keeps the duplicates, the records in the key's order"}},
        {7, {K::Records, {}, "it deletes the records whose marked fields hold the string"}},
        {8, {K::LineEndsOnly, {}, "it pads or cuts each record to one byte length"}},
        {9, {K::FieldsOfTheRecord, {}, "it swaps fields 1 and 2"}},
        {10, {K::OtherFieldsInOrder, {1, 2}, "it joins the marked fields into one"}},
        {11, {K::OtherFieldsInOrder, {1}, "it adds the other file's fields by the key of field 1"}},
        {12, {K::OtherFieldsInOrder, {1, 2}, "it splits the marked fields into several"}},
        {22, {K::Records, {}, "it deletes the records whose key the other file holds"}},
        {23, {K::LineEndsOnly, {}, "it replaces records by the other file's and adds the others"}},
        {25, {K::Records, {}, "it keeps only the records the filter lets through"}},
        {29, {K::RecordsJoined, {}, "it joins every N records into one"}},
        {30, {K::LineEndsOnly, {}, "it splits records at a field into new records"}},
        {34, {K::RecordsInAnyOrder, {}, "it shuffles the records"}},
        {38, {K::LineEndsOnly, {}, "it cuts long records into N-byte segments"}},
        {41, {K::LineEndsOnly, {}, "it copies the selected records N times"}},
        {42, {K::RecordsInAnyOrder, {}, "it reverses the order of the records"}},
        {43, {K::FieldsOfTheRecord, {}, "it reverses the order of the marked fields"}},
        {44, {K::LineEndsOnly, {}, "it swaps records and fields"}},
        {48, {K::OtherFieldsInOrder, {2}, "it copies field 2's text into new fields"}},
        {49, {K::OtherFieldsInOrder, {1, 2}, "it deletes the marked fields"}},
        {50, {K::LineEndsOnly, {}, "it makes one record per key, the values side by side"}},
        {51, {K::FieldsOfTheRecord, {}, "it closes up empty fields to the left"}},
        {52, {K::Records, {}, "it deletes the records whose marked fields are empty"}},
        {54, {K::LineEndsOnly, {}, "it shuffles the marked fields' values among the records"}},
        {67, {K::OtherFieldsInOrder, {}, "it adds the other files' records before or after each record"}},
        {65, {K::OtherFieldsInOrder, {1, 2}, "it adds the formula's result as a new field"}},
        {68, {K::Records, {}, "it deletes the records of the chosen kind"}},
        {77, {K::OtherFieldsInOrder, {1, 2}, "it adds the postal code's or the address's fields"}},
        {78, {K::OtherFieldsInOrder, {1, 2}, "it adds the statistics of field 1 as a new field"}},
        {80, {K::Records, {}, "it deletes the records that meet the condition"}},
        {81, {K::OtherFieldsInOrder, {1, 2}, "it adds the check digits as new fields"}},
        {82, {K::OtherFieldsInOrder, {1, 2}, "it adds each marked field's length as a field"}},
        {85, {K::LineEndsOnly, {}, "it moves the notes into footnote records"}},
        {86, {K::OtherFieldsInOrder, {2, 3}, "it joins field 2 and field 3 into one"}},
        {88, {K::OtherFieldsInOrder, {1}, "it adds the days as a new field"}},
        {89, {K::OtherFieldsInPlace, {2}, "it fills field 2 by the key of field 3"}},
    };
    return rows;
}

// The row of processing `number`: its row in KeptByProcessing, else the default (fields
// 1 and 2 rewritten in place).
inline KeptRow KeptRowOf(int number) {
    const auto kept = KeptByProcessing().find(number);
    return kept != KeptByProcessing().end() ? kept->second : KeptRow{};
}

// A record or a field as the failure shows it: UTF-8, in quotes, cut after 60 bytes.
inline std::string Shown(const std::string& cp932) {
    std::string s = cp932;
    if (!s.empty() && s.back() == '\r') s.pop_back();
    std::string text = Cp932ToUtf8(s);
    if (text.size() > 60) {
        size_t cut = 60;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text = text.substr(0, cut) + "…";
    }
    return "\"" + text + "\"";
}

// The shapes of the record `was` (the data's `index`-th of `count`) that a run turning it
// into `is` worked on, as a failure names them: ", a record whose last field is empty,
// the last record"; "" when it has none.
inline std::string ShapesOfRecord(const std::string& was, const std::string& is, char delimiter, size_t index,
                                  size_t count, const std::set<int>& targets) {
    std::string text;
    for (Shape s : RewrittenShapes(was, is, delimiter, index, count, false, targets))
        if (!IsTrapShape(s)) text += (text.empty() ? " — " : ", ") + ShapeText(s);
    return text;
}

// Where the fields of `own` outside its `targets` (1-based) are not kept in `now` by place
// and content: the fields before the first target in their places from the start, those
// after the last target in their places from the end, and each run of them between two
// targets whole, in order, between those; without targets, all of them whole and in order
// anywhere (the new fields before or after them). The first field (0-based) not kept so,
// else npos. A field the run added never stands in for one it lost: "1,a,x," → "1,a,x,,"
// (the empty last field dropped, an empty field added among the targets) loses "x" from
// its place.
inline size_t FieldLostInOrder(const std::vector<std::string>& own, const std::vector<std::string>& now,
                               const std::set<int>& targets) {
    std::vector<size_t> t; // the targets the record has, 0-based
    for (int target : targets)
        if (target >= 1 && static_cast<size_t>(target) <= own.size())
            t.push_back(static_cast<size_t>(target - 1));
    const size_t headEnd = t.empty() ? 0 : t.front();
    for (size_t f = 0; f < headEnd; ++f)
        if (f >= now.size() || now[f] != own[f]) return f;
    if (t.empty()) {
        for (size_t at = 0; at + own.size() <= now.size(); ++at)
            if (std::equal(own.begin(), own.end(), now.begin() + static_cast<std::ptrdiff_t>(at)))
                return std::string::npos;
        return 0;
    }
    // The fields after the last target, from the end.
    size_t tailStart = now.size();
    for (size_t f = t.back() + 1; f < own.size(); ++f) {
        const size_t back = own.size() - f;
        const size_t at = now.size() >= back ? now.size() - back : std::string::npos;
        if (at == std::string::npos || at < headEnd || at >= now.size() || now[at] != own[f]) return f;
        tailStart = std::min(tailStart, at);
    }
    // Each run between two targets, whole and in order, between the head and the tail.
    size_t from = headEnd;
    for (size_t k = 0; k + 1 < t.size(); ++k) {
        const size_t first = t[k] + 1, last = t[k + 1]; // own[first, last)
        if (first == last) continue;
        size_t found = std::string::npos;
        for (size_t at = from; at + (last - first) <= tailStart && found == std::string::npos; ++at)
            if (std::equal(own.begin() + static_cast<std::ptrdiff_t>(first),
                           own.begin() + static_cast<std::ptrdiff_t>(last),
                           now.begin() + static_cast<std::ptrdiff_t>(at)))
                found = at;
        if (found == std::string::npos) return first;
        from = found + (last - first);
    }
    return std::string::npos;
}

// What kind `what` keeps, as a rule the failure names first.
inline std::string KeptRule(const KeptRow& row) {
    std::string targets;
    for (int t : row.Targets) targets += (targets.empty() ? "" : ", ") + std::to_string(t);
    switch (row.What) {
    case Keeps::OtherFieldsInPlace:
        return "it keeps each record's field count and every field but its targets (" + targets +
               ") byte for byte, in its place";
    case Keeps::OtherFieldsInOrder:
        return "it keeps every field of a record but its targets (" + targets +
               ") byte for byte and in their order, the records in theirs";
    case Keeps::FieldsOfTheRecord:
        return "it keeps each record's fields byte for byte, each as often, the records in their order "
               "(empty "
               "ones may be added)";
    case Keeps::Records:
        return "it keeps the records it leaves byte for byte and in their order";
    case Keeps::RecordsInAnyOrder:
        return "it keeps every record byte for byte, each as often";
    case Keeps::SomeRecordsInAnyOrder:
        return "it keeps the records it leaves byte for byte, none more often than the data hold it";
    case Keeps::RecordsByKey:
        return "it keeps every record byte for byte, each as often, the records of one key of field " +
               targets + " in their order";
    case Keeps::RecordsJoined:
        return "it keeps the data's records byte for byte and in their order, each joined to the one before "
               "it with the delimiter or with nothing";
    case Keeps::LineEndsOnly:
        break;
    }
    return {};
}

// Where a run that turned the working copy `before` into `after` broke what `row` keeps:
// "" when it kept it, else the rule first, then the first record that breaks it.
inline std::string KeptFault(const KeptRow& row, const std::string& before, const std::string& after,
                             char delimiter) {
    const std::vector<std::string> was = LinesOf(before), is = LinesOf(after);
    const std::string rule = KeptRule(row);
    const auto counts = [&] {
        return ": " + std::to_string(was.size()) + " records became " + std::to_string(is.size());
    };
    const auto at = [&](size_t i) {
        return ": record " + std::to_string(i + 1) + " became " + Shown(is[i]) + " (was " + Shown(was[i]) +
               ")";
    };
    switch (row.What) {
    case Keeps::OtherFieldsInPlace:
    case Keeps::OtherFieldsInOrder:
    case Keeps::FieldsOfTheRecord: {
        if (is.size() != was.size()) return rule + counts();
        for (size_t i = 0; i < was.size(); ++i) {
            const std::vector<std::string> own = FieldsOf(was[i], delimiter),
                                           now = FieldsOf(is[i], delimiter);
            std::vector<std::string> others; // the fields it does not target, in order
            for (size_t f = 0; f < own.size(); ++f)
                if (!row.Targets.count(static_cast<int>(f + 1))) others.push_back(own[f]);
            if (row.What == Keeps::OtherFieldsInPlace) {
                if (now.size() != own.size())
                    return rule + ": record " + std::to_string(i + 1) + " has " + std::to_string(now.size()) +
                           " fields, where it had " + std::to_string(own.size()) + at(i) +
                           ShapesOfRecord(was[i], is[i], delimiter, i, was.size(), row.Targets);
                for (size_t f = 0; f < own.size(); ++f)
                    if (!row.Targets.count(static_cast<int>(f + 1)) && now[f] != own[f])
                        return rule + ": field " + std::to_string(f + 1) + " of record " +
                               std::to_string(i + 1) + " became " + Shown(now[f]) + " (was " + Shown(own[f]) +
                               ")" + at(i) +
                               ShapesOfRecord(was[i], is[i], delimiter, i, was.size(), row.Targets);
            } else if (row.What == Keeps::OtherFieldsInOrder) {
                if (const size_t lost = FieldLostInOrder(own, now, row.Targets); lost != std::string::npos)
                    return rule + ": record " + std::to_string(i + 1) + " lost or changed its field " +
                           std::to_string(lost + 1) + " " + Shown(own[lost]) + at(i) +
                           ShapesOfRecord(was[i], is[i], delimiter, i, was.size(), row.Targets);
            } else {
                std::multiset<std::string> left(own.begin(), own.end());
                for (const std::string& f : now) {
                    const auto found = left.find(f);
                    if (found == left.end() && f.empty()) continue; // padded to the data's columns
                    if (found == left.end())
                        return rule + ": record " + std::to_string(i + 1) + " has the field " + Shown(f) +
                               ", which the record did not hold" + at(i);
                    left.erase(found);
                }
                if (!left.empty())
                    return rule + ": record " + std::to_string(i + 1) + " lost its field " +
                           Shown(*left.begin()) + at(i);
            }
        }
        return {};
    }
    case Keeps::Records: {
        size_t next = 0;
        for (size_t i = 0; i < is.size(); ++i) {
            while (next < was.size() && was[next] != is[i]) ++next;
            if (next == was.size())
                return rule + ": record " + std::to_string(i + 1) + " of the result " + Shown(is[i]) +
                       (std::find(was.begin(), was.end(), is[i]) != was.end()
                            ? " is out of the data's order"
                            : " is none of the data's records");
            ++next;
        }
        return {};
    }
    case Keeps::RecordsInAnyOrder:
    case Keeps::SomeRecordsInAnyOrder:
    case Keeps::RecordsByKey: {
        std::multiset<std::string> left(was.begin(), was.end());
        for (size_t i = 0; i < is.size(); ++i) {
            const auto found = left.find(is[i]);
            if (found == left.end())
                return rule + ": record " + std::to_string(i + 1) + " of the result " + Shown(is[i]) +
                       " is none of the data's records (or one more often than the data hold it)";
            left.erase(found);
        }
        if (!left.empty() && row.What != Keeps::SomeRecordsInAnyOrder)
            return rule + ": the record " + Shown(*left.begin()) + " was lost" + counts();
        if (row.What == Keeps::RecordsByKey && !row.Targets.empty()) {
            const size_t key = static_cast<size_t>(*row.Targets.begin() - 1);
            const auto keyOf = [&](const std::string& line) {
                const std::vector<std::string> fields = FieldsOf(line, delimiter);
                return key < fields.size() ? fields[key] : std::string();
            };
            std::map<std::string, std::vector<std::string>> byKey;
            for (const std::string& line : was) byKey[keyOf(line)].push_back(line);
            std::map<std::string, size_t> next;
            for (size_t i = 0; i < is.size(); ++i) {
                const std::string k = keyOf(is[i]);
                const std::vector<std::string>& own = byKey[k];
                if (next[k] < own.size() && own[next[k]] != is[i])
                    return rule + ": record " + std::to_string(i + 1) + " of the result " + Shown(is[i]) +
                           " comes before " + Shown(own[next[k]]) +
                           ", which the data hold before it under the key " + Shown(k);
                ++next[k];
            }
        }
        return {};
    }
    case Keeps::RecordsJoined: {
        const auto bare = [](std::string line) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        };
        size_t next = 0;
        for (size_t i = 0; i < is.size(); ++i) {
            const std::string joined = bare(is[i]);
            size_t at = 0;
            do {
                if (next == was.size())
                    return rule + ": record " + std::to_string(i + 1) + " of the result " + Shown(joined) +
                           " goes on past the data's last record";
                const std::string own = bare(was[next]);
                if (at > 0 && joined.compare(at, own.size(), own) != 0 && joined[at] == delimiter) ++at;
                if (joined.compare(at, own.size(), own) != 0)
                    return rule + ": record " + std::to_string(i + 1) + " of the result " + Shown(joined) +
                           " does not go on with the data's record " + std::to_string(next + 1) + " " +
                           Shown(own) + " at byte " + std::to_string(at + 1);
                at += own.size();
                ++next;
            } while (at < joined.size());
        }
        if (next != was.size())
            return rule + ": the data's records from " + std::to_string(next + 1) + " were lost";
        return {};
    }
    case Keeps::LineEndsOnly:
        break;
    }
    return {};
}

// Whether a processing of the kind rewrites records the walk can hold to the shapes
// (WalkShapes.h): each in its place, or joined. The kinds that keep whole records write
// none anew; LineEndsOnly stands on its engine's own test on the shapes.
inline bool RewritesRecords(Keeps what) {
    return what == Keeps::OtherFieldsInPlace || what == Keeps::OtherFieldsInOrder ||
           what == Keeps::FieldsOfTheRecord || what == Keeps::RecordsJoined;
}

// The processings whose run may write a trap character (kTrapText, WalkShapes.h) of a
// record it rewrites otherwise than back whole, each with the characters it may (UTF-8,
// "" for all of them) and the reason: it deletes, cuts or replaces text, or converts the
// characters by its tables. Every other run that keeps the records in their places
// writes each of them back whole, as often as the record held it.
struct TrapsNotKept {
    std::string Chars;
    const char* Why = "";
};
// A row keyed by a processing's number and a choice's id holds for the run with that
// choice; one keyed by the number and 0 for every run.
inline const std::map<std::pair<int, int>, TrapsNotKept>& TrapsNotKeptByProcessing() {
    static const std::map<std::pair<int, int>, TrapsNotKept> rows = {
        {{15, 0}, {"", "it cuts the fields to one byte"}},
        {{16, 1014}, {"", "it puts the later string in place of a field that starts with the former"}},
        {{16, 1015}, {"", "it puts the later string in place of a field that holds the former"}},
        {{19, 0}, {"", "it deletes the text between 「山」 and 「郎」, the trap characters with it"}},
        {{49, 0}, {"", "it deletes the marked fields, the trap characters with them"}},
        {{21, 0}, {"ソ", "it converts katakana by its tables (to half-width, to hiragana); the kanji stay"}},
        {{53, 0}, {"", "it empties fields chosen at random"}},
        {{55, 0}, {"", "it deletes the characters of the chosen types, katakana and kanji among them"}},
        {{66, 0}, {"", "it deletes text by position, between two texts or by a mask"}},
        {{79, 0}, {"", "it copies field 1 over the fields that meet its condition"}},
        {{51, 1036}, {"", "it deletes the marked fields equal to the leftmost one"}},
        {{51, 1041}, {"", "it deletes the marked fields holding the leftmost one's text"}},
        {{51, 1044}, {"", "it deletes the marked fields equal to one before them"}},
        {{61, 0}, {"求", "it corrects the look-alikes of its tables, 求 among the katakana's"}},
        {{84, 0}, {"", "it replaces a whole field with a text"}},
        {{89, 0}, {"", "it fills field 2 with the text of its key's first record, or empties it"}},
    };
    return rows;
}

// Where a run that turned `before` into `after` wrote a trap character of a record it
// kept in its place otherwise than whole: lost it, or read it as two characters and wrote
// a valid but wrong one (牾 0xE0 0xB1 read as 0xE0 and ｱ, and ｱ made ア: 0xE0 0x83 0x41).
// Each character of kTrapText and kKeptWholeText comes out as often as the record held it,
// but those the processing's row in TrapsNotKeptByProcessing names. "" when it does.
inline std::string TrapsKeptFault(int number, int choice, const KeptRow& row, const std::string& before,
                                  const std::string& after, char delimiter) {
    auto notKept = TrapsNotKeptByProcessing().find({number, choice});
    if (notKept == TrapsNotKeptByProcessing().end()) notKept = TrapsNotKeptByProcessing().find({number, 0});
    const bool all = notKept != TrapsNotKeptByProcessing().end() && notKept->second.Chars.empty();
    const std::string mayGo =
        notKept != TrapsNotKeptByProcessing().end() ? Utf8ToCp932(notKept->second.Chars) : std::string();
    if (all || !RewritesRecords(row.What) || row.What == Keeps::RecordsJoined) return {};
    const std::vector<std::string> was = LinesOf(before), is = LinesOf(after);
    if (was.size() != is.size()) return {};
    const std::string traps = Utf8ToCp932(kTrapText + kKeptWholeText);
    const auto count = [](const std::string& line, const std::string& ch) {
        int n = 0;
        for (size_t i = 0; i < line.size(); i += IsLeadByte(line[i]) ? 2 : 1)
            if (line.compare(i, ch.size(), ch) == 0) ++n;
        return n;
    };
    for (size_t i = 0; i < was.size(); ++i) {
        if (was[i] == is[i]) continue;
        for (size_t c = 0; c < traps.size(); c += IsLeadByte(traps[c]) ? 2 : 1) {
            if (!IsLeadByte(traps[c])) continue;
            const std::string ch = traps.substr(c, 2);
            if (FindAtACharacter(mayGo, ch, 0) != std::string::npos) continue;
            const int own = count(was[i], ch), now = count(is[i], ch);
            if (now < own)
                return "it writes every character of a field it rewrites back whole, and record " +
                       std::to_string(i + 1) + " holds " + Cp932ToUtf8(ch) + " " + std::to_string(now) +
                       " times, where it held it " + std::to_string(own) +
                       " (a character lost, or read as two and written as another)" +
                       ShapesOfRecord(was[i], is[i], delimiter, i, was.size(), row.Targets) + ": " +
                       Shown(is[i]) + " (was " + Shown(was[i]) + ")";
        }
    }
    return {};
}

// The targets of `row` a run that turned the records `was` into `is` worked on: where
// every record it changed kept its field count, those of them it changed in one record
// at least (a target it never changed is none it was seen reading: a processing that
// rewrites field 1 alone meets no shape in field 2, whatever its row's targets); else
// the row's targets, as the fields moved.
inline std::set<int> TargetsWorkedOn(const KeptRow& row, const std::vector<std::string>& was,
                                     const std::vector<std::string>& is, char delimiter) {
    if (was.size() != is.size()) return row.Targets;
    std::set<int> changed;
    for (size_t i = 0; i < was.size(); ++i) {
        if (was[i] == is[i]) continue;
        const std::vector<std::string> own = FieldsOf(was[i], delimiter), now = FieldsOf(is[i], delimiter);
        if (own.size() != now.size()) return row.Targets;
        for (size_t f = 0; f < own.size(); ++f)
            if (own[f] != now[f] && row.Targets.count(static_cast<int>(f + 1)))
                changed.insert(static_cast<int>(f + 1));
    }
    return changed;
}

// The shapes a run of a processing of `row`'s kind showed by turning the working copy
// `before` into `after`: those of each record it rewrote (RewrittenShapes), in the fields
// it worked on (TargetsWorkedOn) and changed.
inline std::set<Shape> ShapesRewritten(const KeptRow& row, const std::string& before,
                                       const std::string& after, char delimiter) {
    std::set<Shape> shapes;
    if (!RewritesRecords(row.What) || before == after) return shapes;
    const std::vector<std::string> was = LinesOf(before), is = LinesOf(after);
    const bool joined = row.What == Keeps::RecordsJoined;
    if (!joined && was.size() != is.size()) return shapes;
    const std::set<int> targets = joined ? row.Targets : TargetsWorkedOn(row, was, is, delimiter);
    for (size_t i = 0; i < was.size(); ++i) {
        // Joined records are each rewritten into a record of the result.
        const std::string& now = joined ? std::string() : is[i];
        for (Shape s : RewrittenShapes(was[i], now, delimiter, i, was.size(),
                                       joined || row.What == Keeps::FieldsOfTheRecord, targets))
            if (!joined || s != Shape::EmptiedField) shapes.insert(s);
    }
    return shapes;
}

// What a run with one of a dialog's choices keeps, where the choice makes the processing
// another kind than its row in KeptByProcessing says, by processing and the choice's
// control id, each with its reason. A choice run of a processing that rewrites fields in
// place may add fields (it is held to keep its other fields in their order); its other
// choices are held to its row.
inline const std::map<std::pair<int, int>, KeptRow>& KeptByChoice() {
    using K = Keeps;
    static const std::map<std::pair<int, int>, KeptRow> rows = {
        {{49, 1008}, {K::LineEndsOnly, {}, "it deletes every field but the marked ones"}},
        {{51, 1036},
         {K::OtherFieldsInOrder,
          {1, 2},
          "it deletes the marked fields equal to the leftmost one, closing up"}},
        {{51, 1041},
         {K::OtherFieldsInOrder,
          {1, 2},
          "it deletes the marked fields holding the leftmost one's text, closing up"}},
        {{51, 1044},
         {K::OtherFieldsInOrder,
          {1, 2},
          "it deletes the marked fields equal to one before them, closing up"}},
        {{51, 1005},
         {K::OtherFieldsInOrder,
          {1, 2},
          "it sets the text in the fields freed at the right of the marked ones"}},
        {{51, 1013}, {K::LineEndsOnly, {}, "it deletes the empty fields instead of moving them to the end"}},
    };
    return rows;
}

// What a run of processing `number` with its choice `id` keeps: its row in KeptByChoice,
// else its row in KeptByProcessing, fields in place taken as fields in their order.
inline KeptRow KeptWithChoice(int number, int id) {
    if (const auto row = KeptByChoice().find({number, id}); row != KeptByChoice().end()) return row->second;
    KeptRow row = KeptRowOf(number);
    if (row.What == Keeps::OtherFieldsInPlace) row.What = Keeps::OtherFieldsInOrder;
    return row;
}

// The shapes of record a processing that rewrites records never meets, each with its
// reason: every other shape (ShapeText, WalkShapes.h) the walk sees it rewrite in one of
// its runs (its dialog's default and each of its choices), or it fails naming the shape.
// A processing that works at random (`AtRandom`) may or may not meet the shapes of its row.
struct ShapesNotMet {
    std::set<Shape> Shapes;
    const char* Why = "";
    bool AtRandom = false;
    // Records (UTF-8, each ended) of the shapes named, holding the processing's work as
    // the walk gives it: the walk runs the processing on them after DataText's and fails
    // the row where it rewrites one of its shapes.
    std::string Trial = {};
};
inline const std::map<int, ShapesNotMet>& ShapesNotMetByProcessing() {
    using S = Shape;
    static const std::set<Shape> traps = {S::Lead81Ascii, S::Lead81Kana, S::Lead81Blank, S::Lead81Lead,
                                          S::LeadE0Ascii, S::LeadE0Kana, S::LeadE0Blank, S::LeadE0Lead};
    static const std::set<Shape> allButEmptied(std::begin(kShapes) + 1, std::end(kShapes));
    // A key field quoted, holding doubled quotes and the delimiter, and one past 255 bytes
    // holding every trap character.
    static const std::string keyShapes = "\"1\"\"2,3\"\"\",x,y\r\n1" + kLongText + kTrapText + ",x,y\r\n";
    static const std::map<int, ShapesNotMet> rows = {
        {10,
         {{S::EmptiedField, S::OneField},
          "it joins the marked fields into one and empties none; a record of one field has no second "
          "to join"}},
        {13, {{S::EmptiedField}, "it adds text to the fields", false, "0,,x\r\n"}},
        {14,
         {{S::EmptiedField},
          "the reference file puts values in place, none of them empty",
          false,
          "1,,x\r\n"}},
        {15,
         {{S::EmptiedField},
          "it cuts or pads the fields to a length of at least one byte",
          false,
          "0,,x\r\n"}},
        {16,
         {{S::EmptiedField},
          "the walk's pairs replace a string with another, none with nothing",
          false,
          "0,山田,x\r\n"}},
        {17,
         {{S::EmptiedField},
          "the walk replaces a string with another, not with nothing",
          false,
          "0,田,x\r\n"}},
        {21, {{S::EmptiedField}, "it converts characters one for one", false, "0,,x\r\n1,ソア,x\r\n"}},
        {43,
         {{S::OneField},
          "a record of one field has no second marked field to change places with",
          false,
          "山田太郎\r\n"}},
        {45,
         {{S::EmptiedField, S::FirstRecord},
          "it converts old kanji forms one for one, and only its own records hold one",
          false,
          "榮\r\n0,,榮\r\n"}},
        {47, {{S::EmptiedField}, "a field that is the run alone is kept as it is", false, "111,山田,x\r\n"}},
        {48,
         {{S::OneField},
          "it copies the text of field 2, which a record of one field lacks",
          false,
          "山田太郎\r\n"}},
        {51,
         {{S::FirstRecord, S::OneField},
          "it closes up empty fields, and neither the first record nor a record of one field has an empty "
          "one before a filled one",
          false,
          "山田\r\n,山田,x\r\n"}},
        {53,
         {allButEmptied,
          "it empties fields chosen at random, so the records it rewrites differ from run to run", true}},
        {56, {{S::EmptiedField}, "it converts numbers between kanji and digits", false, "0,三,x\r\n"}},
        {57, {{S::EmptiedField}, "it reverses the characters of the fields", false, "0,,x\r\n"}},
        {58,
         {{S::EmptiedField, S::FirstRecord, S::QuotesDoubled, S::DelimiterInQuotes},
          "it shuffles the characters of the fields and empties none; a short field may come out of the "
          "shuffle as it was, so the first record and those of quoted fields may be left as they were",
          true}},
        {60,
         {{S::EmptiedField}, "the walk replaces a term with another, not with nothing", false, "0,田,x\r\n"}},
        {61,
         {{S::EmptiedField, S::FirstRecord},
          "it corrects look-alike characters one for one, which only the third record and its own hold",
          false,
          "1O0\r\n0,,1O0\r\n"}},
        {67,
         {[] {
              std::set<Shape> shapes = traps;
              shapes.insert({S::QuotesDoubled, S::DelimiterInQuotes, S::LongField});
              return shapes;
          }(),
          "it adds the other files' records before or after each record and reads no field", false,
          keyShapes}},
        {79,
         {{S::OneField},
          "it copies field 1 into field 2, which a record of one field lacks",
          false,
          "山田\r\n"}},
        {82, {{S::EmptiedField}, "it adds the lengths as new fields", false, "0,,x\r\n"}},
        {84,
         {{S::EmptiedField}, "the walk replaces the matching fields with a text", false, "0,山田太郎,x\r\n"}},
        {86,
         {{S::EmptiedField, S::OneField, S::QuotesDoubled, S::DelimiterInQuotes},
          "it joins two fields into one and empties none; a record of one field has no two; the walk joins a "
          "field that starts with 「山」, which a quoted field never does"}},
        {89,
         {{S::OneField},
          "it fills field 2 by the key of field 3, which a record of one field lacks",
          false,
          "山田\r\n0,山田,東京都\r\n0,山田,東京都\r\n"}},
    };
    return rows;
}

// Where processing `number` (`name`), which rewrote records in the walk (on records of one
// field where `oneFieldData`), was never seen rewriting a shape it meets: one fault per
// shape, naming the processing and the shape first; and where its row names a shape it
// was seen rewriting.
inline std::vector<std::string> ShapesFaults(const std::string& name, int number, const std::set<Shape>& seen,
                                             bool oneFieldData) {
    const Keeps kind = KeptRowOf(number).What;
    const auto row = ShapesNotMetByProcessing().find(number);
    const std::set<Shape> notMet =
        row != ShapesNotMetByProcessing().end() ? row->second.Shapes : std::set<Shape>{};
    std::vector<std::string> faults;
    for (Shape s : kShapes) {
        // Records of one field hold no delimiter, so none ends in an empty field.
        if (oneFieldData && (s == Shape::EmptyLastField || s == Shape::DelimiterInQuotes)) continue;
        // A kind that keeps every field or record byte for byte empties none.
        if (s == Shape::EmptiedField && (kind == Keeps::FieldsOfTheRecord || kind == Keeps::RecordsJoined))
            continue;
        if (!seen.count(s) && !notMet.count(s))
            faults.push_back(
                "the walk never saw " + name + " rewrite " + ShapeText(s) +
                ": give it such a record holding its work (RecordsByProcessing, ProcessingFixtures.h; "
                "each choice of its dialog runs too), or say why it never meets one in its row in "
                "ShapesNotMetByProcessing (KeptByKind.h)");
        else if (seen.count(s) && notMet.count(s) && !row->second.AtRandom)
            faults.push_back(
                "the walk saw " + name + " rewrite " + ShapeText(s) +
                ", which its row in ShapesNotMetByProcessing (KeptByKind.h) says it never meets (" +
                row->second.Why + "): take the shape out of its row");
    }
    return faults;
}

} // namespace dv::test
