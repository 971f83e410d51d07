// Command ids of the ribbon, the accelerators and the frame. A processing command's id is
// in its row of app/ProcessingTable.cpp only, so that adding a processing leaves this header,
// and the files that include it, as they are.
#pragma once

namespace dv::cmd {

// Frame, ribbon and group commands.
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_CLOSE = 57602;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SAVE_AS = 57604;
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_EDIT_REDO = 57644;
inline constexpr int ID_PROPERTY = 33795;
inline constexpr int ID_BUNKATU_MODE = 33790;
inline constexpr int ID_CELL_DSP = 704;
inline constexpr int ID_KETA_BTN = 636;
inline constexpr int ID_MENU_COMBO = 361;
inline constexpr int ID_SHOW_MENU = 312;
inline constexpr int ID_SHOW_NAVI = 337;
inline constexpr int ID_NAVI_BTN = 323;
inline constexpr int ID_HELP_DSP = 314;
inline constexpr int ID_HELP = 57670; // the platform's help command (F1)
inline constexpr int ID_KAN_SET = 596;
inline constexpr int ID_OLDNEW_KANRI = 514;
inline constexpr int ID_RECENT_KANRI = 335;
inline constexpr int ID_VIEW_FULLSCREEN = 427;
inline constexpr int ID_SEARCH_TEXT1 = 567;
inline constexpr int ID_SEARCH_TEXT2 = 568;
inline constexpr int ID_CHANGE_BTN = 352;
inline constexpr int ID_UNION_BTN = 353;
inline constexpr int ID_SEP_BTN = 354;
inline constexpr int ID_ADD_BTN = 355;
inline constexpr int ID_DEL_BTN = 356;
inline constexpr int ID_SEIKEI_BTN = 357;
inline constexpr int ID_REP_BTN = 358;
inline constexpr int ID_TOTUGO_BTN = 359;
inline constexpr int ID_ETC_BTN = 360;
inline constexpr int ID_EXCEL_BTN = 417;
inline constexpr int ID_FURIWAKE_BTN = 491;
inline constexpr int ID_CNT_BTN = 501;
inline constexpr int ID_SETTEU_BTN = 515;
inline constexpr int ID_HOZON_BTN = 516;
inline constexpr int ID_SPUIT_BTN = 520;
inline constexpr int ID_OCR_BTN = 521;
inline constexpr int ID_TOTAL_BTN = 674;
inline constexpr int ID_ALIGN_FIELD = 794;
inline constexpr int ID_TEXT_COL = 708;
inline constexpr int ID_RNO_COL = 643;
inline constexpr int ID_RNO_BK_COL = 641;
inline constexpr int ID_RNO_LINE_COL = 642;
inline constexpr int ID_KETA_COL = 605;
inline constexpr int ID_KETA_BK_COL = 640;
inline constexpr int ID_BK_COL = 742;
inline constexpr int ID_CELL_COL = 707;
inline constexpr int ID_SEPA_COL = 600;
inline constexpr int ID_KAIGYO_COL = 601;
inline constexpr int ID_EDIT_FIELD_COL = 599;
inline constexpr int ID_SEL_LINE_COL = 598;
inline constexpr int ID_SEL_FIELD_COL = 597;
inline constexpr int ID_VIEW_APPLOOK_OFF_2007_BLACK = 216;

// Accelerator commands handled by the view or by other frame commands.
inline constexpr int ID_FIELD_ALIGN = 630;
inline constexpr int ID_FONT_BOLD = 744;
inline constexpr int ID_KETA_BYTE = 606;
inline constexpr int ID_KETA_FIELD = 607;
// Click-cut modes of the view (left, right).
inline constexpr int ID_CLICK_CUT_L = 907;
inline constexpr int ID_CLICK_CUT_R = 908;

// The frame's own commands: selection and copy, display, repeat, folder, conversions.
inline constexpr int ID_ALL_SEL_BTN = 566;
inline constexpr int ID_SEL_CLS_BTN = 565;
inline constexpr int ID_SEL_FIELD_ALL = 573;
inline constexpr int ID_SEL_FIELD_CLS = 574;
inline constexpr int ID_TXT_COPY_BTN = 575;
inline constexpr int ID_TAB_COPY_BTN = 576;
inline constexpr int ID_RNO_BTN = 711;
inline constexpr int ID_FONT_08 = 714;
inline constexpr int ID_FONT_30 = 736;
inline constexpr int ID_FONT_SMALL = 737;
inline constexpr int ID_FONT_MID = 738;
inline constexpr int ID_FONT_BIG = 739;
inline constexpr int ID_FONT_MINCHO = 740;
inline constexpr int ID_FONT_GOTHIC = 741;
inline constexpr int ID_ALIGN_L = 791;
inline constexpr int ID_ALIGN_C = 792;
inline constexpr int ID_ALIGN_R = 793;
inline constexpr int ID_RE_SHORI = 531;
inline constexpr int ID_PATH_BTN = 590;
inline constexpr int ID_CSV_TO_TSV = 558;
inline constexpr int ID_TSV_TO_CSV = 559;
// The workbook outputs of the loaded data (ID_FILE_TO_EXCEL, ID_EXCEL_OUT) are the
// office's: office/commands/OfficeCommands.h.

} // namespace dv::cmd
