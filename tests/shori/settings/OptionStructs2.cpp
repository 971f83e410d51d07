// Registers the option structs DblDelParams to FileListSettings with the tests of every struct's settings.
#include "shori/SettingsStructs.h"

namespace dv::settings_test {

DV_OPTION_STRUCTS_2(DV_OPTION_STRUCT)

} // namespace dv::settings_test
