// The date and the time panels keep their picked ranges beside their forms: what a save
// writes, a load puts back in the pickers, and a stored text that names no date or time
// of day leaves its picker as it was.
#include <gtest/gtest.h>

#include <string>

#include <wx/datectrl.h>
#include <wx/frame.h>
#include <wx/timectrl.h>

#include "platform/Profile.h"
#include "shori/field/DateTimeFormWx.h"

namespace dv::test {
namespace {

// The panels are children of the frame and go with it, so the destructor destroys the frame alone.
// The frame is declared first because members are initialised in order and both panels take it as
// their parent.
struct DateTimePanels : ::testing::Test {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "panels");
    DateFormPanel* dates = new DateFormPanel(frame, 1122);
    TimeFormPanel* times = new TimeFormPanel(frame);
    ~DateTimePanels() override { frame->Destroy(); }

    // Joins the four pickers into one text, so a single comparison shows a change in any of them.
    // Hours, minutes and seconds go in as plain numbers: 00:00:01 reads 0:0:1.
    std::string Picked() const {
        const wxDateTime a = dates->StartPicker()->GetValue(), b = dates->EndPicker()->GetValue();
        int h1 = 0, m1 = 0, s1 = 0, h2 = 0, m2 = 0, s2 = 0;
        times->StartPicker()->GetTime(&h1, &m1, &s1);
        times->EndPicker()->GetTime(&h2, &m2, &s2);
        return std::string(a.Format("%Y-%m-%d ").utf8_str()) + std::string(b.Format("%Y-%m-%d ").utf8_str()) +
               std::to_string(h1) + ":" + std::to_string(m1) + ":" + std::to_string(s1) + " " +
               std::to_string(h2) + ":" + std::to_string(m2) + ":" + std::to_string(s2);
    }
};

TEST_F(DateTimePanels, SaveWhatThePickersHoldAndLoadItBack) {
    MemoryProfile in;
    // The start lies after the end, for the dates, so a load that put the pair in order would fail
    // here.
    in.WriteString("S", "YMD1", "20240229");
    in.WriteString("S", "YMD2", "19991231");
    in.WriteString("S", "TIME1", "000001");
    in.WriteString("S", "TIME2", "235958");
    in.WriteInt("S", "YMD_PER", 2);
    in.WriteInt("S", "AddSec", 1);
    dates->Load(in, "S");
    times->Load(in, "S");
    EXPECT_EQ(Picked(), "2024-02-29 1999-12-31 0:0:1 23:59:58");

    // Starts empty, so a key that Save leaves out comes back as the fallback "-" or -1 and fails.
    MemoryProfile out;
    dates->Save(out, "S");
    times->Save(out, "S");
    for (const char* key : {"YMD1", "YMD2", "TIME1", "TIME2"})
        EXPECT_EQ(out.GetString("S", key, "-"), in.GetString("S", key, "")) << key;
    // Picked does not show these two settings; they are checked through what Save writes.
    EXPECT_EQ(out.GetInt("S", "YMD_PER", -1), 2);
    EXPECT_EQ(out.GetInt("S", "AddSec", -1), 1);
}

TEST_F(DateTimePanels, AStoredTextThatNamesNoDateOrTimeLeavesItsPicker) {
    // Four different values, so a picker that is reset or takes another's value changes the text.
    MemoryProfile first;
    first.WriteString("S", "YMD1", "20010203");
    first.WriteString("S", "YMD2", "20040506");
    first.WriteString("S", "TIME1", "010203");
    first.WriteString("S", "TIME2", "040506");
    dates->Load(first, "S");
    times->Load(first, "S");
    const std::string kept = Picked();
    ASSERT_EQ(kept, "2001-02-03 2004-05-06 1:2:3 4:5:6");
    // "2024+2+1" has eight characters and "12+3+4" six, the lengths of good texts, so a check of
    // length alone would let them through.
    const struct {
        const char* Date;
        const char* Time;
    } cases[] = {
        {"20230229", "240000"}, // no such day, no such hour
        {"2024022", "12345"},   // too short
        {"202402290", "1234567"},
        {"2024+2+1", "12+3+4"}, // not digits
        {"", ""},
    };
    // The pickers are not set again between rows: after a failing row, later rows may fail for the
    // same reason.
    for (const auto& c : cases) {
        MemoryProfile bad;
        for (const char* key : {"YMD1", "YMD2"}) bad.WriteString("S", key, c.Date);
        for (const char* key : {"TIME1", "TIME2"}) bad.WriteString("S", key, c.Time);
        dates->Load(bad, "S");
        times->Load(bad, "S");
        EXPECT_EQ(Picked(), kept) << c.Date << " " << c.Time;
    }
}

} // namespace
} // namespace dv::test
