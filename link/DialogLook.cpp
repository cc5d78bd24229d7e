/*
 * Gives caption buttons one shared look, with only the bitmap and the caption text varying by
 * resource id.
 */
#include "DialogLook.h"

namespace
{
constexpr COLORREF kButtonColors[4] = {0xFFFFFF, 0xFFFFFF, 0xFFFF00, 0x9C9C9C};
constexpr const char* kFace = "Arial Bold";
} // namespace

CString LoadLinkText(UINT nId)
{
    CString text;
    text.LoadString(nId);
    return text;
}

void StyleCaptionButton(CSkinTextButton& button, UINT nBitmap, UINT nCaption)
{
    button.SetBitmap(nBitmap);
    for (int i = 0; i < 4; ++i)
    {
        button.m_crText[i] = kButtonColors[i];
    }
    button.SetFont(9, 0, 700, kFace);
    // The caption is looked up during this call, so the resource module holding it must already be
    // current.
    button.SetText(0, LoadLinkText(nCaption), TRUE);
}
