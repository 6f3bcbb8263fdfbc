/*
 * Keeps what LogPixels held in both registry places, writes the given DPI there, and on
 * destruction writes each old value back, or deletes the value where none could be read before.
 */
#include "tests/support/ScreenDpiSetting.h"

ScreenDpiSetting::ScreenDpiSetting(DWORD dpi) {
    for (Place& place : places_) {
        DWORD size = sizeof place.before;
        place.had = RegGetValueW(place.root, place.key, L"LogPixels", RRF_RT_REG_DWORD, nullptr, &place.before, &size) ==
                    ERROR_SUCCESS;
        RegSetKeyValueW(place.root, place.key, L"LogPixels", REG_DWORD, &dpi, sizeof dpi);
    }
}

ScreenDpiSetting::~ScreenDpiSetting() {
    for (const Place& place : places_) {
        if (place.had)
            RegSetKeyValueW(place.root, place.key, L"LogPixels", REG_DWORD, &place.before, sizeof place.before);
        else
            RegDeleteKeyValueW(place.root, place.key, L"LogPixels");
    }
}
