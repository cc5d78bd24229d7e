// The program's file version, kept in the file itself (the version notice shows it).
#include "afxver.h"

ZR_FILE_VERSION(ZR_VERSION_MAJOR, ZR_VERSION_MINOR, ZR_VERSION_BUILD, ZR_VERSION_REVISION);
