// The motion area page: a 16 x 12 grid of cells over a channel's live picture, each cell watched or not,
// for every channel. It works on an unpacked copy of the record's motion bits (one byte per cell, which the
// grid edits directly) and packs it back into the record on every channel change and when its window goes,
// so the record holds the last clicks when the frame's OK sends it. The picture is refreshed every 100 ms.
//
// Record: channel ch owns bytes +768 + 24 ch .. + 23; cell (row r, column c) is bit (c mod 8) of byte
// 2 r + (c div 8), bit 0 the least significant.
//
// Control ids: grid 437, all on 480, all off 481, Region 482 (back to the motion page), channel buttons
// 550 + ch.
#pragma once

#include "GridView.h"
#include "SetupPage.h"

class CRecMotionAreaPage : public CSetupPage
{
    DECLARE_MESSAGE_MAP()

public:
    enum
    {
        IDD = 170
    };
    static constexpr int kGridId = 437;
    static constexpr int kCellWidth = 23;
    static constexpr int kCellHeight = 24;
    static constexpr int kColumns = 16;
    static constexpr int kGridRows = 12;

    explicit CRecMotionAreaPage(CWnd* pParent = nullptr);

    // Record bits to cell bytes and back, all 16 channels (pure, for tests as well).
    static void UnpackMotionArea(const BYTE (&area)[16][24], BYTE* pCells);
    static void PackMotionArea(const BYTE* pCells, BYTE (&area)[16][24]);
    void UnpackMotionArea();
    void PackMotionArea();
    void SelectChannel(int nChannel);

    int m_nChannel = 0;
    BYTE m_byCells[SETUP_CHANNELS * kGridRows * kColumns] = {};
    CMotionGridView m_grid;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void InitControls() override;
    void OnPageOpened() override;
    void OnBottomButton(int nId) override;
    void OnRowOn(int nRow) override; // the channel buttons 550 + ch

    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    void RefreshPicture();
};
