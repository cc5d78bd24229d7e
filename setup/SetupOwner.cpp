/*
 * Supplies the default notice box run out of line, because the header only forward-declares
 * CSkinMsgBox.
 */
#include "SetupOwner.h"

#include "SkinMsgBox.h"

INT_PTR CSetupOwner::RunNoticeBox(CSkinMsgBox& box)
{
    return box.DoModal();
}
