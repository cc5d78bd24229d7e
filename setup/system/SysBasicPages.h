// The basic system page and the resolution-mode page it opens while the recorder reports camera types.
//
// Basic page control ids: captions 790 language, 791 date format, 792 video system, 793 ID number,
// 794 resolution mode, 800 level, 802 number; value fields 795 language, 796 date format, 797 video system,
// 798 ID number, 799 resolution mode, 801 level; 550 number 0, 570 number 1..99,999 (number popup);
// 482 Initialize. Popup codes: 0 language, 1 date format, 2 video system, 3 ID number, 4 resolution mode,
// 5 level.
//
// Basic ETC (resolution mode) page control ids: 480 Prev, 822 caption, 823 mode field (popup code 34),
// row ch: channel caption 790 + ch, resolution name 806 + ch.
#pragma once

#include "SetupPage.h"

#include <vector>

// The recorder's language list as the basic page offers it: the positions (0..63) of the recorder's list
// that name a language, in order, with their names. The record stores a position; the popup's item i is
// position Position(i).
class CSetupLanguageList
{
public:
    static constexpr int kPositions = 64;
    // From SYS_ETC_INFO's list of language numbers (1..13 name a built-in language; 0 and any other number
    // name nothing).
    void FromNumbers(const BYTE* pbyNumbers, const CString (&builtIn)[14]);
    // From SYS_ETC_INFO_EX's 64 names of 16 bytes: a name equal (ignoring case) to one of the known names
    // shows the text given for it, any other as the recorder spells it (at most 15 bytes).
    void FromNames(const char (*pszNames)[16], const std::vector<CString>& known, const std::vector<CString>& texts);

    // The name at a list position; empty for a position outside 0..63 or without a language.
    CString NameAt(int nPosition) const;
    int Count() const { return int(m_positions.size()); }
    int Position(int nItem) const { return nItem >= 0 && nItem < Count() ? m_positions[size_t(nItem)] : -1; }
    std::vector<CString> Items() const;

private:
    CString m_names[kPositions];
    std::vector<int> m_positions;
};

class CSysBasicPage : public CSetupPage // language, date, video, ID, resolution mode, level, Initialize
{
public:
    enum
    {
        IDD = 172
    };
    static constexpr int ID_INIT = 482;
    static constexpr int ID_NUMBER_ZERO = 550;
    static constexpr int ID_NUMBER_VALUE = 570;
    static constexpr DWORD kNumberMax = 99999;
    explicit CSysBasicPage(CWnd* pParent = nullptr);

    void OnListResult(int nCode, int nIndex) override;
    void OnNumberResult(int nCode, int nValue) override;

    CSetupLanguageList m_languages;
    CSetupItems m_dateFormats;
    CSetupItems m_videoSystems;
    CSetupItems m_idNumbers;
    CSetupItems m_resModes; // six entries; the list offers the first five
    CSetupItems m_levels;

protected:
    void InitControls() override;
    void OnTextClick(int nId) override;
    void OnRowOn(int nRow) override;
    void OnRowOff(int nRow) override;
    void OnBottomButton(int nId) override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    void BuildTables();
    void ReadLanguages();
    void LayOut();
    void Fill();
    void ShowNumber();
    CString NumberText(DWORD dwValue) const;
    void OpenNumberPopup();

    CBitmap m_bmpStrip;

    DECLARE_MESSAGE_MAP()
};

class CSysBasicExPage : public CSetupPage // resolution mode with per-channel names
{
public:
    enum
    {
        IDD = 10041
    };
    static constexpr int ID_PREV = 480;
    static constexpr int ID_MODE_CAPTION = 822;
    static constexpr int ID_MODE = 823;
    static constexpr int ID_NAME = 806;
    static constexpr int kCode = 34;
    explicit CSysBasicExPage(CWnd* pParent = nullptr);

    void OnListResult(int nCode, int nIndex) override;
    // The resolution name channel ch shows for mode m (1 or 2).
    CString ResolutionName(int ch, int nMode) const;

    CSetupItems m_modes;
    int m_nMode = 0; // the mode shown (also the background)

protected:
    void InitControls() override;
    void OnTextClick(int nId) override;
    void OnBottomButton(int nId) override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    void ShowRows(int nMode);

    CBitmap m_bmpRows;  // background for modes 1 and 2
    CBitmap m_bmpStrip; // row strip

    DECLARE_MESSAGE_MAP()
};
