// The motion area page.
#include "RecMotionAreaPage.h"

#include "AppMessages.h"
#include "RemoteSetupDlg.h"
#include "SetupOwner.h"
#include "mediahost.h"

#include <cstring>

namespace
{
// Lets the user switch grid cells on and off for one channel at a time over a picture that a timer
// refreshes. OnPageOpened expands the record's bits into m_byCells and gives the grid a pointer to
// it; SelectChannel then moves picture, cells and buttons to one channel. Page and grid share
// m_byCells, and PackMotionArea writes it for all channels to the record on a channel switch and
// in OnDestroy. Unpacking has to come before the first pack, because a pack overwrites the
// record's whole area.
constexpr UINT kBmpBack = 1680;
constexpr UINT kStrAllOn = 5640;
constexpr UINT kStrAllOff = 5641;
constexpr UINT kStrRegion = 5583;
constexpr UINT kRefreshMs = 100;
constexpr int kCellsPerChannel = CRecMotionAreaPage::kGridRows * CRecMotionAreaPage::kColumns;
} // namespace

BEGIN_MESSAGE_MAP(CRecMotionAreaPage, CSetupPage)
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CRecMotionAreaPage::CRecMotionAreaPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = kBmpBack;
}

void CRecMotionAreaPage::UnpackMotionArea(const BYTE (&area)[16][24], BYTE* pCells)
{
    const BYTE* pBytes = &area[0][0];
    for (int i = 0; i < 384; ++i)
    {
        for (int j = 0; j < 8; ++j)
        {
            // L counts bits over the whole area. Both forms hold 192 cells per channel in the same
            // order, so L is also the index into pCells: byte 27, bit 2 gives L = 218, which is
            // channel 1, row 1, column 10, and (12 + 1) * 16 + 10 = 218.
            const int L = 8 * i + j;
            const int ch = L / kCellsPerChannel;
            const int r = (L % kCellsPerChannel) / kColumns;
            const int c = L % kColumns;
            pCells[(ch * kGridRows + r) * kColumns + c] = (pBytes[i] >> j) & 1;
        }
    }
}

void CRecMotionAreaPage::PackMotionArea(const BYTE* pCells, BYTE (&area)[16][24])
{
    // Starts from zeros, so only cells that are on need work. Channel 1, row 1, column 10 sets bit
    // 2 of bytes[1][3], the reverse of the unpacking.
    BYTE bytes[16][24] = {};
    for (int ch = 0; ch < SETUP_CHANNELS; ++ch)
    {
        for (int r = 0; r < kGridRows; ++r)
        {
            const BYTE* pRow = pCells + (ch * kGridRows + r) * kColumns;
            for (int c = 0; c < kColumns; ++c)
            {
                if (pRow[c] == 1) // only 1 counts as on
                    bytes[ch][2 * r + c / 8] |= BYTE(1u << (c % 8));
            }
        }
    }
    std::memcpy(area, bytes, sizeof(bytes));
}

void CRecMotionAreaPage::UnpackMotionArea()
{
    UnpackMotionArea(Rec().m_byMotionArea, m_byCells);
}

void CRecMotionAreaPage::PackMotionArea()
{
    PackMotionArea(m_byCells, Rec().m_byMotionArea);
}

void CRecMotionAreaPage::DoDataExchange(CDataExchange* pDX)
{
    CSetupPage::DoDataExchange(pDX);
    // DDX_Control throws when the template lacks the control; with this test m_grid just stays
    // without a window, which OnPageOpened and OnTimer check for.
    if (!pDX->m_bSaveAndValidate && m_grid.m_hWnd == nullptr && ::GetDlgItem(m_hWnd, kGridId) != nullptr)
        DDX_Control(pDX, kGridId, m_grid);
}

void CRecMotionAreaPage::InitControls()
{
    for (int ch = 0; ch < kRows; ++ch)
    {
        const int k = ch % 8;
        const int y = ch < 8 ? 6 : 33;
        StyleTextButton(RowOn(ch), SETUP_BMP_CHANNEL_BUTTON, CRect(8 + 49 * k, y, 53 + 49 * k, y + 22),
                        ChannelCaption(ch + 1), 0, TRUE, SETUP_BUTTON_COLORS, 8);
        ShowControl(RowOn(ch), ch < m_nChannels);
    }
    StyleBottomButton(ID_BOTTOM, 2, 396, kStrAllOn);
    StyleBottomButton(ID_BOTTOM + 1, 103, 396, kStrAllOff);
    StyleBottomButton(ID_BOTTOM + 2, 304, 396, kStrRegion);
}

void CRecMotionAreaPage::OnPageOpened()
{
    if (m_grid.m_hWnd != nullptr)
    {
        m_grid.MoveWindow(19, 72, kColumns * kCellWidth, kGridRows * kCellHeight);
        CMainDlgMedia* pMain = Main();
        m_grid.LoadBitmaps(pMain ? HINSTANCE(pMain->m_hResDll) : nullptr);
    }
    // Must precede SelectChannel, which ends by packing m_byCells: with the cells still zero it
    // would wipe the record's motion bits.
    UnpackMotionArea();
    m_grid.m_pMask = m_byCells;
    for (int r = 0; r < kGridRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            m_grid.AddCell(kCellWidth * c, kCellHeight * r, kCellWidth * c + kCellWidth,
                           kCellHeight * r + kCellHeight);
    SelectChannel(0);
    SetTimer(TIMER_GRID_REFRESH, kRefreshMs);
}

void CRecMotionAreaPage::RefreshPicture()
{
    m_grid.m_bPicture = 0;
    if (CSetupOwner* pOwner = Owner())
        pOwner->GrabChannelPicture(&m_grid, m_nChannel);
}

void CRecMotionAreaPage::SelectChannel(int nChannel)
{
    if (nChannel < 0 || nChannel >= SETUP_CHANNELS)
        return;
    // Set before RefreshPicture, which asks for the picture of m_nChannel.
    m_nChannel = nChannel;
    RefreshPicture();
    m_grid.m_nChannel = nChannel;
    for (int r = 0; r < kGridRows; ++r)
    {
        for (int c = 0; c < kColumns; ++c)
        {
            const int l = kCellWidth * c;
            const int t = kCellHeight * r;
            if (m_byCells[(nChannel * kGridRows + r) * kColumns + c] == 1)
                m_grid.SelectCell(l, t, l + kCellWidth, t + kCellHeight);
            else
                m_grid.ClearCell(l, t, l + kCellWidth, t + kCellHeight);
        }
    }
    for (int ch = 0; ch < kRows; ++ch)
        RowOn(ch).SetState(ch == nChannel ? SKIN_SELECTED : SKIN_NORMAL);
    PackMotionArea();
}

void CRecMotionAreaPage::OnRowOn(int nRow)
{
    if (nRow >= 0 && nRow < m_nChannels)
        SelectChannel(nRow);
}

void CRecMotionAreaPage::OnBottomButton(int nId)
{
    BYTE* pChannel = m_byCells + m_nChannel * kCellsPerChannel;
    if (nId == ID_BOTTOM)
    {
        m_grid.SelectAll();
        // Only the working copy changes here; the record gets it with the next pack, on a channel
        // switch or when the window goes.
        std::memset(pChannel, 1, kCellsPerChannel);
    }
    else if (nId == ID_BOTTOM + 1)
    {
        m_grid.ClearAll();
        std::memset(pChannel, 0, kCellsPerChannel);
    }
    else if (nId == ID_BOTTOM + 2 && m_pFrame != nullptr)
    {
        m_pFrame->OpenRecMotionPage(); // closes this page, which packs its cells as it goes
    }
}

void CRecMotionAreaPage::OnTimer(UINT_PTR /*nIDEvent*/)
{
    RefreshPicture();
    InvalidateRect(nullptr, FALSE);
    if (m_grid.m_hWnd != nullptr)
        m_grid.Invalidate(FALSE);
}

void CRecMotionAreaPage::OnClose()
{
    KillTimer(TIMER_GRID_REFRESH);
    // Leads to OnDestroy, which packs the cells into the record.
    DestroyWindow();
}

void CRecMotionAreaPage::OnDestroy()
{
    CSetupPage::OnDestroy();
    KillTimer(TIMER_GRID_REFRESH);
    // Every way the page goes passes here: the record gets the last clicks.
    if (m_pFrame != nullptr && m_pFrame->m_pRecord != nullptr)
        PackMotionArea();
    m_grid.RemoveAllCells();
}
