#include "app/commands.h"

#include "app/service_tool.h"
#include "form/handlers.h"
#include "panel/layout.h"

namespace selvix {

const MenuHandler kMenuHandlers[9] = {
    {layout::kStartzWin, StartzWinClick}, {layout::kStartzWinAuto, StartzWinAutoClick},
    {layout::kRozA, RozAClick},           {layout::kRozB, RozBClick},
    {layout::kWyg, wygClick},             {layout::kRazem, razemClick},
    {layout::kSkroty, SkrotyClick},       {layout::kZasobnik, ZasobnikClick},
    {layout::kProgramEEPRMa1, ProgramEEPRMa1Click},
};

}  // namespace selvix
