// The passwords the account page refuses for a new account (unless the recorder allows free passwords). They
// are a setting of the client, not part of the program: the value "RefusedPasswords" (REG_SZ, the passwords
// separated by ';') of the key below. When the value is missing the defaults are used and written there, so
// that the setting can be seen and changed.
#pragma once

#include "afxstr.h"

#include <vector>

constexpr const char* SETUP_PASSWORD_RULES_KEY = "Software\\Orvane\\ZR7400\\RemoteSetup";
constexpr const char* SETUP_REFUSED_PASSWORDS_VALUE = "RefusedPasswords";
constexpr const char* SETUP_REFUSED_PASSWORDS_DEFAULT = "8067;6209";

// The refused passwords (empty entries dropped).
std::vector<CString> LoadRefusedPasswords();
