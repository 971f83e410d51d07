// Settings of an option struct declared once: each value's name, the member that holds
// it and the range a stored value is held to. Load, save and the range check all come
// from the one list, so a key cannot be saved under one name and read under another, or
// read and never saved. A missing value reads as the member's initial value (what a
// value-initialized struct holds): the default is given once, by the member.
//
//   static const SettingList<FooOptions>& Settings() {
//       static const SettingList<FooOptions> list{
//           Int("Shori", &FooOptions::Shori, 0, 3),         // clamped to 0 … 3
//           Int("Pos", &FooOptions::Pos, 1, 3).OrElse(1),   // outside 1 … 3 reads as 1
//           Flag("OnlyNum", &FooOptions::OnlyNum),          // stored non-zero reads as 1
//           Text("Moji", &FooOptions::Moji),
//           Ints("Opt", &FooOptions::Opt),                  // Opt0 … Opt4 of a std::array
//       };
//       return list;
//   }
//
// A struct whose values are read or written at different moments (some before a check,
// some after it passes) places them in groups: `.In(g)` puts a value in group g for both,
// `.LoadedIn(g)` / `.SavedIn(g)` for one. Load and Save take group 0; LoadGroup and
// SaveGroup one other.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Cp932.h"
#include "platform/Profile.h"

namespace dv {

// What a load may need to know of the data: ranges of field numbers follow its fields
// (for a group of another file's field numbers, that file's fields).
struct SettingContext {
    int FieldCount = 0;
};

// An end of a range: a number, or the data's field count plus an offset (never below the
// range's start, so a file without fields still has a range).
struct RangeEnd {
    int Value = 0;
    bool Fields = false;
    constexpr RangeEnd(int value) : Value(value) {}
    int At(const SettingContext& c, int low) const {
        return Fields ? std::max(c.FieldCount + Value, low) : Value;
    }
};
constexpr RangeEnd FieldCountPlus(int offset) {
    RangeEnd e(offset);
    e.Fields = true;
    return e;
}

template <class S> struct Setting {
    enum class Kind { Int, Flag, Text };

    // The value's name; for a row of values the stem, the values being Key<First> …
    // Key<First + Count - 1>; for a grid of Columns values a row, Key<row>_<column>.
    std::string Key;
    int Count = 1;
    int First = 0;
    bool Row = false;
    int Columns = 0;
    Kind Type = Kind::Int;

    bool Ranged = false;
    int Low = INT_MIN;
    RangeEnd High = INT_MAX;
    std::optional<int> Fallback; // what a stored value outside the range reads as; none clamps
    std::vector<int> Choices;    // the values a stored one must be, when not a range
    bool Cp932Text = false;      // the member holds CP932, the profile UTF-8

    bool Loaded = true;
    bool Saved = true;
    int LoadGroup = 0;
    int SaveGroup = 0;
    std::function<bool(const S&)> SavedIf;
    std::function<int(int)> FromStored; // a value stored in another form than the member's
    std::function<int(int)> ToStored;
    std::function<std::string(const S&, int)> TextWritten; // the text saved, when not the member's

    std::function<int(const S&)> Used; // a row's values in use (the first Used), when not all
    // What a value-initialized S holds, in the stored form: what a missing key reads as.
    std::vector<int> Initial;
    std::vector<std::string> InitialText;

    std::function<int(const S&, int)> GetInt;
    std::function<void(S&, int, int)> SetInt;
    std::function<std::string(const S&, int)> GetText;
    std::function<void(S&, int, std::string)> SetText;
    std::function<const void*(const S&, int)> Where; // the member's address, for the tests

    std::string KeyAt(int i) const {
        if (Columns > 0) return Key + std::to_string(i / Columns) + "_" + std::to_string(i % Columns);
        return Row ? Key + std::to_string(First + i) : Key;
    }
    // The element of a row (the row of a grid) value i belongs to.
    int ElementOf(int i) const { return Columns > 0 ? i / Columns : i; }
    // The values of s that are read and written: the row's first Used(s), or all.
    int UsedBy(const S& s) const { return Used ? std::clamp(Used(s), 0, Count) : Count; }

    // Takes the values a missing key reads as from a value-initialized struct.
    void TakeInitial(const S& initial) {
        Initial.assign(static_cast<size_t>(Count), 0);
        InitialText.assign(static_cast<size_t>(Count), std::string());
        for (int i = 0; i < Count; ++i) {
            if (Type == Kind::Text) {
                std::string v = GetText(initial, i);
                InitialText[static_cast<size_t>(i)] = Cp932Text ? Cp932ToUtf8(v) : std::move(v);
            } else {
                const int v = GetInt(initial, i);
                Initial[static_cast<size_t>(i)] = ToStored ? ToStored(v) : v;
            }
        }
    }

    // The member's value for a stored int, as Load sets it.
    int Read(int stored, const SettingContext& c) const {
        if (Type == Kind::Flag) return stored != 0 ? 1 : 0;
        int v = stored;
        if (Ranged) {
            const int high = High.At(c, Low);
            if (v < Low || v > high) v = Fallback ? *Fallback : std::clamp(v, Low, high);
        } else if (!Choices.empty() && std::find(Choices.begin(), Choices.end(), v) == Choices.end()) {
            v = Fallback ? *Fallback : Choices.front();
        }
        return FromStored ? FromStored(v) : v;
    }

    // Modifiers, used in the declaration.
    Setting&& OrElse(int fallback) && {
        Fallback = fallback;
        return std::move(*this);
    }
    // A stored value that is none of `choices` reads as the first (or, with OrElse, the
    // fallback).
    Setting&& OneOf(std::vector<int> choices) && {
        Choices = std::move(choices);
        return std::move(*this);
    }
    // Read and written with group g (LoadGroup, SaveGroup), or only read or written so.
    Setting&& In(int g) && {
        LoadGroup = SaveGroup = g;
        return std::move(*this);
    }
    Setting&& LoadedIn(int g) && {
        LoadGroup = g;
        return std::move(*this);
    }
    Setting&& SavedIn(int g) && {
        SaveGroup = g;
        return std::move(*this);
    }
    // Stored in the profile's UTF-8 while the member holds CP932.
    Setting&& Cp932() && {
        Cp932Text = true;
        return std::move(*this);
    }
    // Read here, written by someone else (the dialog), or written here only.
    Setting&& LoadOnly() && {
        Saved = false;
        return std::move(*this);
    }
    Setting&& SaveOnly() && {
        Loaded = false;
        return std::move(*this);
    }
    // Written only when the struct's other values make it matter.
    Setting&& SavedWhen(std::function<bool(const S&)> when) && {
        SavedIf = std::move(when);
        return std::move(*this);
    }
    // Stored in another form: the member from the (range-checked) stored value, and back.
    Setting&& StoredAs(std::function<int(int)> fromStored, std::function<int(int)> toStored) && {
        FromStored = std::move(fromStored);
        ToStored = std::move(toStored);
        return std::move(*this);
    }
    // A text saved as `written` gives it, not as the member holds it.
    Setting&& WrittenAs(std::function<std::string(const S&, int)> written) && {
        TextWritten = std::move(written);
        return std::move(*this);
    }
    // Values numbered from `first` instead of 0.
    Setting&& NumberedFrom(int first) && {
        First = first;
        return std::move(*this);
    }
    // Of a row, only the first `used(s)` values are read and written (the count is read
    // before the row: declared above it).
    Setting&& UpTo(std::function<int(const S&)> used) && {
        Used = std::move(used);
        return std::move(*this);
    }
};

template <class S> class SettingList {
public:
    SettingList(std::initializer_list<Setting<S>> items) : items_(items) { Settle(); }
    SettingList(std::vector<Setting<S>> items) : items_(std::move(items)) { Settle(); }

    // Appends settings declared by another list, e.g. of a member struct (see Within).
    SettingList& Add(std::vector<Setting<S>> more) {
        for (Setting<S>& s : more) items_.push_back(std::move(s));
        Settle();
        return *this;
    }

    void Load(Profile& p, const std::string& section, S& s, const SettingContext& c = {}) const {
        LoadGroup(p, section, s, 0, c);
    }
    void Save(Profile& p, const std::string& section, const S& s) const { SaveGroup(p, section, s, 0); }

    void LoadGroup(Profile& p, const std::string& section, S& s, int group,
                   const SettingContext& c = {}) const {
        for (const Setting<S>& d : items_) {
            if (!d.Loaded || d.LoadGroup != group) continue;
            for (int i = 0; i < d.UsedBy(s); ++i) {
                const std::string key = d.KeyAt(i);
                if (d.Type == Setting<S>::Kind::Text) {
                    std::string v = p.GetString(section, key, d.InitialText[static_cast<size_t>(i)]);
                    d.SetText(s, i, d.Cp932Text ? Utf8ToCp932(v) : std::move(v));
                } else {
                    d.SetInt(s, i, d.Read(p.GetInt(section, key, d.Initial[static_cast<size_t>(i)]), c));
                }
            }
        }
    }

    // The group's values; with an element, of its rows only that element's values.
    void SaveGroup(Profile& p, const std::string& section, const S& s, int group, int element = -1) const {
        for (const Setting<S>& d : items_) {
            if (!d.Saved || d.SaveGroup != group || (d.SavedIf && !d.SavedIf(s))) continue;
            for (int i = 0; i < d.UsedBy(s); ++i) {
                if (element >= 0 && d.Row && d.ElementOf(i) != element) continue;
                const std::string key = d.KeyAt(i);
                if (d.Type == Setting<S>::Kind::Text) {
                    const std::string v = d.TextWritten ? d.TextWritten(s, i) : d.GetText(s, i);
                    p.WriteString(section, key, d.Cp932Text ? Cp932ToUtf8(v) : v);
                } else {
                    const int v = d.GetInt(s, i);
                    p.WriteInt(section, key, d.ToStored ? d.ToStored(v) : v);
                }
            }
        }
    }

    const std::vector<Setting<S>>& Items() const { return items_; }

private:
    void Settle() {
        const S initial{};
        for (Setting<S>& d : items_) d.TakeInitial(initial);
    }

    std::vector<Setting<S>> items_;
};

namespace setting_detail {

template <class T> struct Element { using Type = void; };
template <class T, size_t N> struct Element<std::array<T, N>> {
    using Type = T;
    static constexpr int Count = static_cast<int>(N);
};
template <class T, size_t N> struct Element<T[N]> {
    using Type = T;
    static constexpr int Count = static_cast<int>(N);
};

template <class S, class M> Setting<S> IntMember(std::string key, M S::*member) {
    Setting<S> d;
    d.Key = std::move(key);
    d.GetInt = [member](const S& s, int) { return static_cast<int>(s.*member); };
    d.SetInt = [member](S& s, int, int v) { s.*member = static_cast<M>(v); };
    d.Where = [member](const S& s, int) -> const void* { return &(s.*member); };
    return d;
}

template <class S, class A> Setting<S> IntRow(std::string key, A S::*member) {
    using E = typename Element<A>::Type;
    Setting<S> d;
    d.Key = std::move(key);
    d.Row = true;
    d.Count = Element<A>::Count;
    d.GetInt = [member](const S& s, int i) { return static_cast<int>((s.*member)[static_cast<size_t>(i)]); };
    d.SetInt = [member](S& s, int i, int v) { (s.*member)[static_cast<size_t>(i)] = static_cast<E>(v); };
    d.Where = [member](const S& s, int i) -> const void* { return &(s.*member)[static_cast<size_t>(i)]; };
    return d;
}

} // namespace setting_detail

// An int, kept as stored.
template <class S, class M> Setting<S> Int(std::string key, M S::*member) {
    return setting_detail::IntMember(std::move(key), member);
}
// An int held to low … high: a stored value outside is clamped (or, with OrElse, replaced).
template <class S, class M> Setting<S> Int(std::string key, M S::*member, int low, RangeEnd high) {
    Setting<S> d = setting_detail::IntMember(std::move(key), member);
    d.Ranged = true;
    d.Low = low;
    d.High = high;
    return d;
}
// A yes/no stored as an int: any stored value but 0 reads as 1.
template <class S, class M> Setting<S> Flag(std::string key, M S::*member) {
    Setting<S> d = setting_detail::IntMember(std::move(key), member);
    d.Type = Setting<S>::Kind::Flag;
    return d;
}
template <class S> Setting<S> Text(std::string key, std::string S::*member) {
    Setting<S> d;
    d.Key = std::move(key);
    d.Type = Setting<S>::Kind::Text;
    d.GetText = [member](const S& s, int) { return s.*member; };
    d.SetText = [member](S& s, int, std::string v) { s.*member = std::move(v); };
    d.Where = [member](const S& s, int) -> const void* { return &(s.*member); };
    return d;
}

// Rows: one value per element of an array member, named Key0, Key1, …
template <class S, class A> Setting<S> Ints(std::string key, A S::*member) {
    return setting_detail::IntRow(std::move(key), member);
}
template <class S, class A> Setting<S> Ints(std::string key, A S::*member, int low, RangeEnd high) {
    Setting<S> d = setting_detail::IntRow(std::move(key), member);
    d.Ranged = true;
    d.Low = low;
    d.High = high;
    return d;
}
template <class S, class A> Setting<S> Flags(std::string key, A S::*member) {
    Setting<S> d = setting_detail::IntRow(std::move(key), member);
    d.Type = Setting<S>::Kind::Flag;
    return d;
}
template <class S, class A> Setting<S> Texts(std::string key, A S::*member) {
    Setting<S> d;
    d.Key = std::move(key);
    d.Row = true;
    d.Count = setting_detail::Element<A>::Count;
    d.Type = Setting<S>::Kind::Text;
    d.GetText = [member](const S& s, int i) { return (s.*member)[static_cast<size_t>(i)]; };
    d.SetText = [member](S& s, int i, std::string v) { (s.*member)[static_cast<size_t>(i)] = std::move(v); };
    d.Where = [member](const S& s, int i) -> const void* { return &(s.*member)[static_cast<size_t>(i)]; };
    return d;
}

// A member of another type kept as a text: `fromText` gives the member of a stored text,
// `toText` the text written (and, of the member's initial value, the text a missing key
// reads as).
template <class S, class M>
Setting<S> TextAs(std::string key, M S::*member, std::function<M(const std::string&)> fromText,
                  std::function<std::string(const M&)> toText) {
    Setting<S> d;
    d.Key = std::move(key);
    d.Type = Setting<S>::Kind::Text;
    d.GetText = [member, toText](const S& s, int) { return toText(s.*member); };
    d.SetText = [member, fromText](S& s, int, std::string v) { s.*member = fromText(v); };
    d.Where = [member](const S& s, int) -> const void* { return &(s.*member); };
    return d;
}

// A grid: one yes/no per element of an array of arrays, named Key<row>_<column>.
template <class S, class A> Setting<S> FlagGrid(std::string key, A S::*member) {
    using Inner = typename setting_detail::Element<A>::Type;
    constexpr int columns = setting_detail::Element<Inner>::Count;
    using E = typename setting_detail::Element<Inner>::Type;
    Setting<S> d;
    d.Key = std::move(key);
    d.Row = true;
    d.Columns = columns;
    d.Count = setting_detail::Element<A>::Count * columns;
    d.Type = Setting<S>::Kind::Flag;
    auto at = [](int i) {
        return std::pair{static_cast<size_t>(i / columns), static_cast<size_t>(i % columns)};
    };
    d.GetInt = [member, at](const S& s, int i) {
        const auto [r, c] = at(i);
        return static_cast<int>((s.*member)[r][c]);
    };
    d.SetInt = [member, at](S& s, int i, int v) {
        const auto [r, c] = at(i);
        (s.*member)[r][c] = static_cast<E>(v);
    };
    d.Where = [member, at](const S& s, int i) -> const void* {
        const auto [r, c] = at(i);
        return &(s.*member)[r][c];
    };
    return d;
}

namespace setting_detail {

// A setting of a struct C reached from S: `at(s, i)` is the C of the setting's value i,
// which is value `inner(i)` of the setting in C.
template <class S, class C, class At, class Inner> Setting<S> Lift(const Setting<C>& c, At at, Inner inner) {
    Setting<S> d;
    d.Key = c.Key, d.Count = c.Count, d.First = c.First, d.Row = c.Row, d.Columns = c.Columns;
    d.Type = static_cast<typename Setting<S>::Kind>(c.Type);
    d.Ranged = c.Ranged, d.Low = c.Low;
    d.High = c.High, d.Fallback = c.Fallback, d.Choices = c.Choices, d.Cp932Text = c.Cp932Text;
    d.Loaded = c.Loaded, d.Saved = c.Saved, d.FromStored = c.FromStored, d.ToStored = c.ToStored;
    d.LoadGroup = c.LoadGroup, d.SaveGroup = c.SaveGroup;
    if (c.SavedIf) d.SavedIf = [at, f = c.SavedIf](const S& s) { return f(at(s, 0)); };
    if (c.Used) d.Used = [at, f = c.Used](const S& s) { return f(at(s, 0)); };
    if (c.TextWritten)
        d.TextWritten = [at, inner, f = c.TextWritten](const S& s, int i) { return f(at(s, i), inner(i)); };
    if (c.GetInt) d.GetInt = [at, inner, f = c.GetInt](const S& s, int i) { return f(at(s, i), inner(i)); };
    if (c.SetInt) d.SetInt = [at, inner, f = c.SetInt](S& s, int i, int v) { f(at(s, i), inner(i), v); };
    if (c.GetText)
        d.GetText = [at, inner, f = c.GetText](const S& s, int i) { return f(at(s, i), inner(i)); };
    if (c.SetText)
        d.SetText = [at, inner, f = c.SetText](S& s, int i, std::string v) {
            f(at(s, i), inner(i), std::move(v));
        };
    d.Where = [at, inner, f = c.Where](const S& s, int i) { return f(at(s, i), inner(i)); };
    return d;
}

} // namespace setting_detail

// The settings of a member struct, declared by that struct's list, in the same section.
template <class S, class C> std::vector<Setting<S>> Within(C S::*member, const SettingList<C>& list) {
    std::vector<Setting<S>> out;
    auto at = [member](auto& s, int) -> auto& {
        return s.*member;
    };
    for (const Setting<C>& c : list.Items())
        out.push_back(setting_detail::Lift<S>(c, at, [](int i) { return i; }));
    return out;
}

// The settings of each element of an array of structs: a setting Key of the element
// becomes the row Key0, Key1, … of the array.
template <class S, class A>
std::vector<Setting<S>> EachOf(A S::*member,
                               const SettingList<typename setting_detail::Element<A>::Type>& list) {
    using C = typename setting_detail::Element<A>::Type;
    std::vector<Setting<S>> out;
    auto at = [member](auto& s, int i) -> auto& {
        return (s.*member)[static_cast<size_t>(i)];
    };
    for (const Setting<C>& c : list.Items()) {
        Setting<S> d = setting_detail::Lift<S>(c, at, [](int) { return 0; });
        d.Row = true, d.Count = setting_detail::Element<A>::Count, d.First = 0;
        out.push_back(std::move(d));
    }
    return out;
}

// The settings of a base struct B of S, declared by B's list.
template <class S, class B> std::vector<Setting<S>> OfBase(const SettingList<B>& list) {
    static_assert(std::is_base_of_v<B, S>);
    auto at = [](auto& s, int) -> auto& {
        if constexpr (std::is_const_v<std::remove_reference_t<decltype(s)>>)
            return static_cast<const B&>(s);
        else
            return static_cast<B&>(s);
    };
    std::vector<Setting<S>> out;
    for (const Setting<B>& c : list.Items())
        out.push_back(setting_detail::Lift<S>(c, at, [](int i) { return i; }));
    return out;
}

// Settings read here and written by someone else (another struct's Save, a dialog).
template <class S> std::vector<Setting<S>> LoadOnly(std::vector<Setting<S>> settings) {
    for (Setting<S>& d : settings) d.Saved = false;
    return settings;
}

} // namespace dv
