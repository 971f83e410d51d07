// The status bar's pane tooltips and the double-click on a pane that brings a
// record into view, computed from the figures of the loaded data.
#pragma once

#include <cstdint>
#include <string>

namespace dv {

// Fields of the status bar: the information area, then the twelve panes.
enum StatusField {
    InfoField = 0,
    ProgressPane,
    ElapsedTimePane,
    FileTypePane,
    DelimiterPane,
    RecordCountPane,
    SelFirstRecordPane,
    SelLastRecordPane,
    MostFieldsPane,
    FewestFieldsPane,
    LongestLinePane,
    ShortestLinePane,
    ModifiedPane,
    StatusFieldCount
};

// Figures of the loaded data that the panes describe (records 0-based, -1 none).
struct PaneData {
    int FieldCount = 0;
    std::string Delimiter = ",";
    int64_t RecordCount = 0;
    int64_t SelFirstRecord = -1;
    int64_t SelLastRecord = -1;
    int64_t MostFieldsRecord = -1;
    int FewestFields = 0;
    int64_t FewestFieldsRecord = -1;
    int LongestLine = 0; // longest and shortest record in bytes, without the line end
    int64_t LongestLineRecord = -1;
    int ShortestLine = 0;
    int64_t ShortestLineRecord = -1;
    int64_t VisibleRows = 0;
    int64_t TopRecord = 0;
};

// Tooltip of `field` (UTF-8); "" when the field has none. `paneText` is the text
// shown in the field, `infoText` the information text of the bar.
std::string StatusPaneTip(int field, const PaneData& d, const std::string& paneText,
                          const std::string& infoText);

// A double-click on a pane: where the view scrolls and whether one record is selected.
struct PaneJump {
    bool Scroll = false;
    int64_t TopRecord = 0;
    bool Select = false;
    int64_t Record = -1;
};
PaneJump PaneDoubleClick(int field, const PaneData& d);

} // namespace dv
