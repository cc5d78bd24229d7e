// Looks shared by the link's own dialogs (connect dialog, connection list): their caption buttons.
#pragma once

#include "SkinButton.h"
#include "SkinPaint.h"
#include "afxwin.h"

// A text from the current resource module; empty when the module lacks the id.
CString LoadLinkText(UINT nId);
// A caption button: the strip nBitmap, the white/yellow/grey caption colours and the bold face.
void StyleCaptionButton(CSkinTextButton& button, UINT nBitmap, UINT nCaption);
