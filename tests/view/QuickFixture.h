// A loaded store with a selection and scripted window services, for the quick
// operations and the shuffles.
#pragma once

#include <string>
#include <vector>

#include "document/StoreFixture.h"
#include "view/ShoriSub.h"

namespace dv::test {

class RecordingHooks : public QuickViewHooks {
public:
    int FirstSerial = 1;
    bool CancelSerial = false;
    bool Shift = false;
    int Recalcs = 0, Redraws = 0;
    std::vector<int> Scrolled;

    void RecalcLayout() override { ++Recalcs; }
    void RedrawGrid() override { ++Redraws; }
    void ScrollToCell(int record, int /*column*/) override { Scrolled.push_back(record); }
    bool ShiftKeyDown() override { return Shift; }
    DateValue BaseDate{0, false};
    bool AskBaseDate(DateValue& date) override {
        date = BaseDate;
        return BaseDate.Valid;
    }
    bool AskFirstSerialNumber(int& first) override {
        first = FirstSerial;
        return !CancelSerial;
    }
};

class QuickTest : public StoreTest {
protected:
    int ClickedRecord = -1, ClickedField = -1;
    RecordingHooks Hooks;

    // Loads comma records (CP932) as the working file.
    void Load(const std::vector<std::string>& records) {
        std::string bytes;
        for (const auto& r : records) bytes += r + "\r\n";
        ASSERT_EQ(Open("d.csv", bytes), 1);
    }
    void Select(int first, int last) {
        S().SelFirstRecord = first;
        S().SelLastRecord = last;
    }
    // Marks 1-based fields; the first becomes current.
    void Mark(std::vector<int> fields) {
        S().FieldMarks.fill(0);
        for (int f : fields) S().FieldMarks[f - 1] = 1;
        S().CurrentField = fields.empty() ? -1 : fields[0] - 1;
    }
    void Answer(std::vector<int> answers) {
        for (int a : answers) Ui().QueueAnswer(a);
    }
    QuickTarget Target() { return QuickTarget::Of(S(), ClickedRecord, ClickedField); }
};

} // namespace dv::test
