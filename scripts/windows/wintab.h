/* Stands in for the tablet header Debian's Qt sources leave out: Wine's
   LGPL wintab.h (copied beside this as wine_wintab.h) with the Wine-only
   macros it expects. */
#ifndef HYT_WINTAB_SHIM_H
#define HYT_WINTAB_SHIM_H
#include <windows.h>
#ifdef UNICODE
#define WINELIB_NAME_AW(name) name##W
#else
#define WINELIB_NAME_AW(name) name##A
#endif
#define DECL_WINELIB_TYPE_AW(type) typedef WINELIB_NAME_AW(type) type;
#ifndef API
#define API WINAPI
#endif
#include "wine_wintab.h"
#endif
