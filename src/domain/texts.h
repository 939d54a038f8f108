// Every text the program shows, in one place. The spellings and the spacing
// are the program's own and are kept exactly. The names it stores or looks
// for are in names.h.
#pragma once

#include <string>
#include <string_view>

namespace selvix::texts {

// A text with its first "%s" replaced by `value` (as it is without one).
inline std::string Filled(std::string text, std::string_view value) {
  if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

// The literal carries the version, so a new version number means editing this text.
inline constexpr const char* kAppTitle = "Przełącznik Video V1.0";

// Start-up
inline constexpr const char* kAlreadyRunning = "Program jest już uruchomiony !!!";

// Switch link
inline constexpr const char* kNotConnected =
    "Przełącznik video nie jest podłączony do\nkomputera lub nie działa poprawnie.\n\n"
    "Program uruchomi się, lecz funkcje\nzwiązane z komunikacją przez USB\nzostaną wyłączone !!!";
// Configure returns this when its first step fails, so the divisor and the bit mode have not been
// tried. OpenSwitchLink shows the returned text, while Reopen only tests that there is one and
// stays silent.
inline constexpr const char* kFailResetDevice = "Błąd w komunikacji ze sprzętem...FT_ResetDevice";
// Second step of Configure: this text means that the reset before it succeeded and the bit mode
// was not tried.
inline constexpr const char* kFailSetDivisor = "Błąd w komunikacji ze sprzętem...FT_SetDivisor";
// Last step of Configure. As with the two texts above, the handle stays open but the link does not
// become ready, so no control byte goes out.
inline constexpr const char* kFailSetBitMode = "Błąd w komunikacji ze sprzętem...FT_SetBitMode";
// Shown by WriteControlByte only when a ready link fails to write. The link is closed by then, so
// later changes write nothing and bring no further message until it is opened again. WriteAgain
// fails without this text.
inline constexpr const char* kFailWrite = "Błąd w komunikacji ze sprzętem...FT_Write";

// Control byte
inline constexpr const char* kUnknownCodeA =
    "Nieznany kod stanu kanału A !!!\n         Zalączam wejscie `1`";
// SendState tests channel A first and then B, so two bad codes give two messages in that order.
// The byte sent afterwards has input 1 connected for the bad channel, as the text says; SendState
// itself leaves the code as it was.
inline constexpr const char* kUnknownCodeB =
    "Nieznany kod stanu kanału B !!!\n         Zalączam wejscie `1`";

// Service-tool hand-off
inline constexpr const char* kUnprogrammedQuestion =
    "Urządzenie podłączone do portu USB zostało rozpoznane i działa poprawnie\n"
    "ale nie jest to przeznaczony do współpracy z tym programem przełącznik\n"
    "video lub jego pamięć EEPROM nie została jeszcze zaprogramowana.\n\n"
    "Czy chcesz uruchomić narzędzie serwisowe i wykonać\nprogramowanie pamięci w układzie ? ";
// Title for kUnprogrammedQuestion, which ends in a yes-or-no question.
inline constexpr const char* kUnprogrammedCaption =
    "Uwaga !!! prawdopodobnie niezaprogramowana pamięć EEPROM...";
inline constexpr const char* kNoValidEeprom =
    "Brak poprawnych danych w pamięci EEPROM urządzenia.\n"
    "Program uruchomi się, lecz funkcje związane z komunikacją\n"
    "przez USB zostaną wyłączone !!!";
// The file name is written out here and not taken from names::kServiceToolName, so a change to one
// has to be made in both.
inline constexpr const char* kToolMissing = "Brak pliku MProg.exe !!!";
inline constexpr const char* kReconnect =
    "Uwaga !!! Aby zmiany dokonane w konfiguracji urządzenia\n"
    "odniosły skutek musi ono zostać ponownie rozpoznane\nprzez system.\n\n"
    "Należy odłączyć przewód USB od komputera, podłączyć go\n"
    "ponownie i powtórzyć procedurę instalacji sterowników za\npomocą systemowego kreatora.";
// The three failed-close texts differ on purpose, one per path.
inline constexpr const char* kCloseFailedAfterNo = "Błąd w komunikacji ze sprzetem...FT_Close";
// Differs from kCloseFailedAfterNo in one letter of the word before the dots; merging the two
// would lose the sign of which path failed.
inline constexpr const char* kCloseFailed = "Błąd w komunikacji ze sprzętem...FT_Close";
// The blank before the dots is what tells this text from kCloseFailed.
inline constexpr const char* kCloseFailedBeforeTool = "Błąd w komunikacji ze sprzętem ...FT_Close";

// Panel: the group boxes' captions, the credit line and the menu.
inline constexpr const char* kCaptionA = "Kanał A";
inline constexpr const char* kCaptionB = "Kanał B";
inline constexpr const char* kCaptionADisconnected = "Kanał A - Rozłączony !";
inline constexpr const char* kCaptionBDisconnected = "Kanał B - Rozłączony !";
inline constexpr const char* kCredit = "TAVERON";
inline constexpr const char* kMenuStart = "Start";
inline constexpr const char* kMenuStartzWin = "Startuj z Windows";
inline constexpr const char* kMenuStartzWinAuto = "Startuj z Windows (auto)";
inline constexpr const char* kMenuSettings = "Ustawienia";
inline constexpr const char* kMenuRozA = "Rozłącz kanał \"A\"";
inline constexpr const char* kMenuRozB = "Rozłącz kanał \"B\"";
inline constexpr const char* kMenuWyg = "Przełączaj z wygaszeniem";
inline constexpr const char* kMenuRazem = "Przełączaj oba kanły razem";
inline constexpr const char* kMenuService = "Serwis";
inline constexpr const char* kMenuMProg = "MProg";
inline constexpr const char* kMenuRemote = "Sterowanie zdalne…";
inline constexpr const char* kMenuPresets = "Presety";
inline constexpr const char* kMenuPresetSave = "Zapisz jako preset…";
inline constexpr const char* kMenuPresetRemove = "Usuń preset…";

// Settings
inline constexpr const char* kNoSettingsKey =
    "Błąd w dostępie do rejestru...Brak glownego klucza programu";
inline constexpr const char* kSaveFailed = "Błąd w dostępie do rejestru...Zapis koncowy";
// The value's name and the state being stored are part of the message, hence one text for on and
// one for off, here and for together mode below.
inline constexpr const char* kBlankingOnFailed = "Błąd w dostępie do rejestru...Zapis Wygaszenie true";
inline constexpr const char* kBlankingOffFailed =
    "Błąd w dostępie do rejestru...Zapis Wygaszenie false";
inline constexpr const char* kTogetherOnFailed = "Błąd w dostępie do rejestru...Zapis Razem true";
inline constexpr const char* kTogetherOffFailed = "Błąd w dostępie do rejestru...Zapis Razem false";

// Registry wrapper failures; %s is the value's name.
inline constexpr const char* kInvalidDataType = "Invalid data type for '%s'";
// Like its two neighbours a format with one string argument: a reworded text must keep exactly one
// %s.
inline constexpr const char* kFailedToGetData = "Failed to get data for '%s'";
inline constexpr const char* kFailedToSetData = "Failed to set data for '%s'";

// Autostart
inline constexpr const char* kAutostartWriteFailed = "Błąd w dostępie do rejestru...Zapis autostartu";
inline constexpr const char* kAutostartDeleteFailed =
    "Błąd w dostępie do rejestru...Kasowanie autostartu";
inline constexpr const char* kAutostartAutoWriteFailed =
    "Błąd w dostępie do rejestru...Zapis autostartu auto";
inline constexpr const char* kAutostartAutoDeleteFailed =
    "Błąd w dostępie do rejestru...Kasowanie autostartu auto";
// Turning a form on from a folder whose files ordinary users may change.
inline constexpr const char* kAutostartUnsafeFolder =
    "Uwaga !!! Start z Windows nie został włączony.\n\n"
    "Program jest uruchomiony z folderu, w którym pliki mogą zmieniać\n"
    "zwykli użytkownicy, a z Windows uruchamiałby się u wszystkich\n"
    "użytkowników tego komputera.\n\n"
    "Należy zainstalować program instalatorem albo przenieść go do folderu\n"
    "Program Files i ponownie włączyć start z Windows.";

// Uninstall
inline constexpr const char* kDeleteFailed = "Błąd podczas kasowania ";
// Spells out the name held in names::kUninstallerName; the two have to agree.
inline constexpr const char* kUninstallerMissing = "Brak pliku FTDIUNIN.EXE !!!";

// The command line (standard output and error)
inline constexpr const char* kCommandUsage =
    "Użycie: selvix.exe A=1..4|A=off|A=on [B=1..4|B=off|B=on]  lub  selvix.exe preset=1..8|preset=nazwa"
    "  lub  selvix.exe status";
// Ends in a colon and a blank, so that the rejected command can follow directly.
inline constexpr const char* kCommandBad = "Nieznane polecenie: ";
inline constexpr const char* kCommandNotConnected =
    "Przełącznik nie jest podłączony; stan zapisano i zostanie wysłany po podłączeniu.";
inline constexpr const char* kCommandNoAnswer = "Uruchomiony program nie odpowiedział.";

// Global hotkeys: the menu item, the dialog and its rows, in the order of
// settings/hotkeys.h.
inline constexpr const char* kMenuHotkeys = "Skróty klawiszowe…";
inline constexpr const char* kHotkeysCaption = "Skróty klawiszowe";
inline constexpr const char* kHotkeyTaken = "zajęty przez inny program";
inline constexpr const char* kHotkeyOk = "OK";
inline constexpr const char* kHotkeyCancel = "Anuluj";
inline constexpr const char* kHotkeyLabels[] = {
    "Kanał A: wejście 1",     "Kanał A: wejście 2",     "Kanał A: wejście 3",
    "Kanał A: wejście 4",     "Kanał B: wejście 1",     "Kanał B: wejście 2",
    "Kanał B: wejście 3",     "Kanał B: wejście 4",     "Kanał A: rozłącz / połącz",
    "Kanał B: rozłącz / połącz", "Kanał A: następne wejście", "Kanał B: następne wejście",
    "Preset 1", "Preset 2", "Preset 3", "Preset 4", "Preset 5", "Preset 6", "Preset 7", "Preset 8"};

// The notification area: the menu item, the icon's tooltip and menu.
inline constexpr const char* kMenuTray = "Ikona w zasobniku";
// Indexed by the input number itself, so slot 0 is null. A caller must check for 1-4 first: a
// std::string built from the null entry is undefined behaviour.
inline constexpr const char* kTrayInputNames[5] = {nullptr, "Wejście 1", "Wejście 2", "Wejście 3",
                                                   "Wejście 4"};
// Stands for codes 11-14 in the tooltip, which then does not tell the selected input: 12 and 13
// read alike.
inline constexpr const char* kTrayDisconnected = "rozłączony";
// For codes outside 1-4 and 11-14, such as 0, 10 or 15.
inline constexpr const char* kTrayInvalid = "nieznany stan";
// Heading of the channel's part of the tray menu. It equals kCaptionA but is a constant of its
// own, so a change to one leaves the other as it is.
inline constexpr const char* kTrayChannelA = "Kanał A";
inline constexpr const char* kTrayChannelB = "Kanał B";
inline constexpr const char* kTrayShowWindow = "Pokaż okno";
inline constexpr const char* kTrayExit = "Zakończ";
inline constexpr const char* kTrayStoreFailed = "Błąd w dostępie do rejestru...Zapis Zasobnik";

// Accessible names of the inputs, as screen readers read them, by channel
// (A, B) and input (1-4; 0 unused).
inline constexpr const char* kInputNames[2][5] = {
    {nullptr, "Kanał A, wejście 1", "Kanał A, wejście 2", "Kanał A, wejście 3",
     "Kanał A, wejście 4"},
    {nullptr, "Kanał B, wejście 1", "Kanał B, wejście 2", "Kanał B, wejście 3",
     "Kanał B, wejście 4"},
};

// An input's default action, as screen readers name a radio button's: it
// selects the input.
inline constexpr const char* kInputDefaultAction = "Zaznacz";

// The default names of the five inputs (the fifth: a disconnected channel)
// and of the two channels, as the window and remote clients show them.
inline constexpr const char* kDefaultInputNames[5] = {"Wejście 1", "Wejście 2", "Wejście 3",
                                                      "Wejście 4", "Rozłączony"};
inline constexpr const char* kDefaultChannelNames[2] = {"Kanał A", "Kanał B"};

// Renaming an input: its context menu's item, and the dialog; %s: the
// input's number.
inline constexpr const char* kMenuRename = "Zmień nazwę…";
inline constexpr const char* kRenameTitle = "Zmień nazwę";
inline constexpr const char* kRenamePrompt =
    "Nazwa wejścia %s (na obu kanałach; pusta: domyślna, najwyżej 64 znaki):";

// Presets: the dialogs of saving and removing one, and the boxes; %s: the
// preset's number.
inline constexpr const char* kPresetSaveTitle = "Zapisz jako preset";
inline constexpr const char* kPresetRemoveTitle = "Usuń preset";
inline constexpr const char* kPresetSlotsLabel = "Numer presetu";
inline constexpr const char* kPresetEmpty = "(pusty)";
inline constexpr const char* kPresetNameLabel =
    "&Nazwa presetu (obecny stan obu kanałów; najwyżej 64 znaki):";
inline constexpr const char* kPresetOk = "OK";
inline constexpr const char* kPresetCancel = "Anuluj";
inline constexpr const char* kPresetBadSlot = "Numer presetu musi być od 1 do 8 !!!";
inline constexpr const char* kPresetBadName =
    "Nazwa może mieć najwyżej 64 znaki i nie może zawierać znaków sterujących !!!";
inline constexpr const char* kPresetFixed =
    "Preset %s jest ustalony przez administratora i nie może zostać zmieniony !!!";
inline constexpr const char* kPresetAllFixed =
    "Wszystkie presety są ustalone przez administratora i nie mogą zostać zmienione !!!";
inline constexpr const char* kPresetNoneToRemove = "Brak presetów, które można usunąć !!!";
inline constexpr const char* kPresetStoreFailed = "Błąd w dostępie do rejestru...Zapis presetu";

// The router-control server: the model it gives its clients, and its dialog.
inline constexpr const char* kRouterModelName = "Przełącznik Video";
inline constexpr const char* kRemoteTitle = "Sterowanie zdalne";
inline constexpr const char* kRemoteOn = "Włącz sterowanie zdalne (protokół routera wideo)";
inline constexpr const char* kRemotePort = "Port:";
inline constexpr const char* kRemoteNetwork = "Zezwalaj na połączenia z innych komputerów";
inline constexpr const char* kRemoteNoPassword =
    "Protokół nie ma hasła: każdy, kto może się połączyć, może przełączać.";
inline constexpr const char* kRemoteStateLabel = "Stan:";
inline constexpr const char* kRemoteApply = "Zastosuj";
inline constexpr const char* kRemoteCancel = "Anuluj";
inline constexpr const char* kRemoteOk = "OK";
inline constexpr const char* kRemoteOff = "Wyłączone.";
// %s: the port.
inline constexpr const char* kRemoteListeningLoopback = "Nasłuchuje na 127.0.0.1, port %s.";
inline constexpr const char* kRemoteListeningEverywhere = "Nasłuchuje na wszystkich adresach, port %s.";
// The first %s: the port; the second: the system's reason.
inline constexpr const char* kRemoteNotListening = "Nie nasłuchuje na porcie %s: %s";
inline constexpr const char* kRemoteNotStored = " Nie zapisano ustawień w rejestrze.";
inline constexpr const char* kRemoteBadPort = "Port to liczba od 1 do 65535.";
inline constexpr const char* kRemoteClients = "Dozwoleni klienci:";
inline constexpr const char* kRemoteClientsHint =
    "Adresy IPv4 i sieci, np. 192.168.10.0/24 10.1.2.3; puste: każdy. 127.0.0.1 zawsze.";
// %s: the entries not read, separated by spaces.
inline constexpr const char* kRemoteBadClients =
    "Niepoprawne wpisy na liście klientów: %s\n\nPodaj adresy IPv4 (10.1.2.3) lub sieci "
    "(192.168.10.0/24), oddzielone spacjami, przecinkami lub średnikami.";
inline constexpr const char* kRemoteClientsTooLong =
    "Lista klientów jest za długa (najwyżej 1024 znaki).";
// The router's name and its announcement on the network (DNS-SD).
inline constexpr const char* kRemoteName = "Nazwa routera:";
inline constexpr const char* kRemoteAnnounce =
    "Ogłaszaj w sieci, by systemy sterowania znalazły go po nazwie";
inline constexpr const char* kRemoteBadName =
    "Nazwa routera: najwyżej 64 znaki, bez kropki, znaku \\ i znaków sterujących.";
inline constexpr const char* kRemoteAnnounced = "Ogłasza się w sieci jako \"%s\".";
inline constexpr const char* kRemoteNoAnnouncer =
    "Ta wersja Windows nie ogłasza go w sieci: systemy sterowania nie znajdą go po nazwie, "
    "tylko po adresie.";
inline constexpr const char* kRemoteAnnounceRefused = "Windows nie ogłosił go w sieci.";

}  // namespace selvix::texts
