#include "app/OstrelApp.h"

wxIMPLEMENT_APP(COstrelApp);
