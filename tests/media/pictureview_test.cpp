// The saved-picture viewers: the loader reads BMP, JPEG and TIFF files by their name, the viewer takes the
// picture's size plus its frame where it stands (moved onto its monitor's work area only where it would run
// off it, smaller when the picture is too large for it), and anything that is no picture closes the viewer at
// once.
#include "mediahost.h"
#include "pictureview.h"
#include "snapshot.h"
#include "test_support.h"

#include "../../platform/src/wndinternal.h"
#include "file_list_whole.h"
#include "monitor_table.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QSettings>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace zr
{
// The platform's folder of dialog templates; empty restores the program's own.
void SetDialogTemplateFolder(const std::string& folder);
} // namespace zr

namespace
{
// A solid picture of the size, written by the snapshot writers (format 0 JPEG, 1 BMP, 2 TIFF) at base plus
// the writer's extension.
void SaveSolidPicture(const std::string& base, UINT nFormat, int w, int h, BYTE r, BYTE g, BYTE b)
{
    BITMAP bm{};
    bm.bmWidth = w;
    bm.bmHeight = h;
    bm.bmWidthBytes = w * 4;
    bm.bmPlanes = 1;
    bm.bmBitsPixel = 32;
    auto* bits = new BYTE[size_t(w) * h * 4];
    for (size_t i = 0; i < size_t(w) * h; ++i)
    {
        bits[i * 4] = b;
        bits[i * 4 + 1] = g;
        bits[i * 4 + 2] = r;
        bits[i * 4 + 3] = 0;
    }
    CSnapshotWnd writer(nullptr);
    SaveSnapshot(&writer, nFormat, bits, bm, base.c_str()); // frees bits
}

// Serves the window system and the toolkit until pred() holds (true) or the time is up.
bool ServeUntil(const std::function<bool()>& pred)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred())
    {
        if (timer.elapsed() > 10000)
            return false;
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The file dialog inside a window of the program, once it shows.
QFileDialog* ShownEmbeddedFileDialog()
{
    for (QWidget* pWidget : QApplication::allWidgets())
    {
        auto* pDialog = qobject_cast<QFileDialog*>(pWidget);
        if (pDialog != nullptr && !pDialog->isWindow() && pDialog->isVisible())
            return pDialog;
    }
    return nullptr;
}

// Runs act once the file dialog shows.
void WhenEmbeddedFileDialogShows(std::function<void(QFileDialog*)> act)
{
    auto* pTimer = new QTimer;
    pTimer->setInterval(10);
    QObject::connect(pTimer, &QTimer::timeout,
                     [pTimer, act]()
                     {
                         if (QFileDialog* pDialog = ShownEmbeddedFileDialog())
                         {
                             pTimer->stop();
                             pTimer->deleteLater();
                             act(pDialog);
                         }
                     });
    pTimer->start();
}

// Moves the dialog's current item to the file, as the arrow keys or a click do.
bool MoveTo(QFileDialog* pDialog, const std::string& path)
{
    auto* pView = pDialog->findChild<QListView*>("listView");
    auto* pModel = pView != nullptr ? qobject_cast<QFileSystemModel*>(pView->model()) : nullptr;
    if (pModel == nullptr)
        return false;
    const QString file = QString::fromStdString(path);
    if (!ServeUntil([&]() { return pModel->index(file).isValid(); }))
        return false;
    pView->setCurrentIndex(pModel->index(file));
    return true;
}

class PictureViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zr-pictureview-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        const char* pszBin = std::getenv("ZR_BIN_DIR");
        ASSERT_NE(pszBin, nullptr);
        zr::SetDialogTemplateFolder(std::string(pszBin) + "/dialogs");
    }
    void TearDown() override
    {
        zr::SetDialogTemplateFolder("");
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string m_dir;
    CMainDlgMedia main;
};
} // namespace

TEST_F(PictureViewTest, TheKindComesFromTheFileName)
{
    ASSERT_TRUE(zrtest::WriteSolidBmp(m_dir + "/a.bmp", 8, 6, 10, 20, 30));
    fs::copy_file(m_dir + "/a.bmp", m_dir + "/a.txt");
    fs::copy_file(m_dir + "/a.bmp", m_dir + "/x.tif.bmp");
    fs::create_directories(m_dir + "/pics.tif");
    fs::copy_file(m_dir + "/a.bmp", m_dir + "/pics.tif/b.BMP");
    struct
    {
        std::string name;
        int width; // 0: no picture
    } cases[] = {
        {"a.bmp", 8},          {"a.txt", 0}, // another extension
        {"x.tif.bmp", 0},      // ".tif" in the name comes first: read as a TIFF, which it is not
        {"pics.tif/b.BMP", 8}, // a folder's name does not count; the name's case does not matter
        {"missing.bmp", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPreviewStatic preview;
        EXPECT_TRUE(preview.LoadFile((m_dir + "/" + c.name).c_str()));
        EXPECT_EQ(preview.m_nWidth, c.width);
        EXPECT_EQ(preview.m_nHeight, c.width ? 6 : 0);
        EXPECT_EQ(preview.m_hBitmap != nullptr, c.width != 0);
    }
    // Loading another file frees the first; an empty path clears the control.
    CPreviewStatic preview;
    preview.LoadFile((m_dir + "/a.bmp").c_str());
    const HBITMAP first = preview.m_hBitmap;
    preview.LoadFile("");
    EXPECT_EQ(GetObjectType(first), 0u);
    EXPECT_EQ(preview.m_hBitmap, nullptr);
    EXPECT_EQ(preview.m_nWidth, 0);
}

// The viewer's template places it (200 x 120, centred on its owner); the picture sizes it there, plus its
// frame, without moving it. Only a viewer that would then run off the work area is moved, just onto it.
TEST_F(PictureViewTest, TheViewerTakesThePictureSizeWhereItStandsOrClosesAtOnce)
{
    // A monitor with room for the picture (its work area above a panel).
    const zrtest::MonitorTable screen(std::vector<zr::MonitorRec>{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}});
    const std::string good = m_dir + "/shot.bmp";
    ASSERT_TRUE(zrtest::WriteSolidBmp(good, 400, 300, 200, 10, 10));
    struct
    {
        const char* name;
        RECT rcOwner;
        CPoint want; // the viewer's top left
    } cases[] = {
        // Room enough: where the template put it, 200 x 120 centred on the owner.
        {"fits", {100, 100, 100 + 928, 100 + 712}, CPoint(100 + 464 - 100, 100 + 356 - 60)},
        // The template's place lies at the work area's lower right: the viewer moves up and left onto it.
        {"runs off", {1400, 700, 1400 + 928, 700 + 712}, CPoint(1920 - 444, 1040 - 376)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CWnd owner;
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, c.rcOwner.left, c.rcOwner.top,
                                   c.rcOwner.right - c.rcOwner.left, c.rcOwner.bottom - c.rcOwner.top,
                                   nullptr, nullptr));
        CPictureViewDlg viewer(&main);
        viewer.m_pszPath = good.c_str();
        ASSERT_TRUE(viewer.Create(IDD_PICTURE_VIEW, &owner));
        CRect rc;
        viewer.GetWindowRect(&rc);
        EXPECT_EQ(rc.Size(), CSize(444, 376));
        EXPECT_EQ(rc.TopLeft(), c.want);
        EXPECT_EQ(viewer.m_nWidth, 400);
        // The picture drags the viewer.
        EXPECT_EQ(viewer.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(rc.CenterPoint().x, rc.CenterPoint().y)),
                  HTCAPTION);
        viewer.DestroyWindow();
        owner.DestroyWindow();
    }

    const std::string bad = m_dir + "/bad.jpg";
    std::ofstream(bad, std::ios::binary) << "\xFF\xD8 not really a picture";
    CPictureViewDlg closing(&main);
    closing.m_pszPath = bad.c_str();
    // Run modally, as the Load command runs it: the viewer ends by itself.
    EXPECT_EQ(closing.DoModal(), IDCANCEL);
    EXPECT_EQ(closing.m_hBitmap, nullptr);
}

// A viewer keeps its place; only one that would run off the work area moves, by the least move that brings it
// onto it, and one larger than the work area shows its picture smaller in the picture's own proportions.
TEST(PictureViewerPlace, KeptWhereItStandsAndMovedOrShrunkOnlyOntoTheWorkArea)
{
    struct Case
    {
        const char* name;
        RECT rcWork;
        POINT ptPlace;
        int w, h;
        RECT want;
    } cases[] = {
        {"fits", {0, 0, 1280, 800}, {40, 30}, 704, 480, {40, 30, 40 + 748, 30 + 556}},
        {"fits at the edges", {0, 0, 1280, 800}, {532, 244}, 704, 480, {532, 244, 1280, 800}},
        {"off the right", {0, 0, 1280, 800}, {600, 100}, 704, 480, {532, 100, 1280, 100 + 556}},
        {"off the bottom", {0, 0, 1280, 800}, {100, 300}, 704, 480, {100, 244, 100 + 748, 800}},
        {"off the top left", {0, 30, 1280, 800}, {-50, -10}, 704, 480, {0, 30, 748, 30 + 556}},
        {"too high", {0, 0, 1280, 800}, {300, 100}, 1280, 960, {1280 - 965 - 44, 0, 1280, 800}}, // 724 / 960
                                                                                                 // of it
        {"too wide", {0, 0, 1280, 800}, {300, 100}, 2560, 720, {0, 100, 1280, 100 + 347 + 76}}, // 1236 / 2560
        {"second monitor", {1280, 30, 3200, 1080}, {1300, 100}, 800, 600, {1300, 100, 1300 + 844, 100 + 676}},
        {"off the second monitor",
         {1280, 30, 3200, 1080},
         {2600, 500},
         800,
         600,
         {3200 - 844, 1080 - 676, 3200, 1080}},
    };
    for (const Case& c : cases)
    {
        const RECT rc = FitPictureViewer(c.rcWork, c.ptPlace, c.w, c.h);
        EXPECT_EQ(std::vector<LONG>({rc.left, rc.top, rc.right, rc.bottom}),
                  std::vector<LONG>({c.want.left, c.want.top, c.want.right, c.want.bottom}))
            << c.name;
    }
}

// The Load dialog's preview follows the selection: a saved picture shows stretched into the preview with its
// size; anything that gives no picture, and every change of folder, clears both.
TEST_F(PictureViewTest, TheLoadDialogPreviewsTheSelectedPicture)
{
    SaveSolidPicture(m_dir + "/big", 1, 800, 600, 200, 20, 20);
    SaveSolidPicture(m_dir + "/small", 0, 64, 48, 20, 200, 20);
    SaveSolidPicture(m_dir + "/tall", 2, 30, 90, 20, 20, 200);
    fs::copy_file(m_dir + "/small.jpg", m_dir + "/x.tif.jpg"); // read as a TIFF, which it is not
    std::ofstream(m_dir + "/broken.jpg", std::ios::binary) << "\xFF\xD8 no picture";
    fs::create_directories(m_dir + "/older");
    CPreviewFileDlg dlg(TRUE, "Image", nullptr, OFN_HIDEREADONLY,
                        "JPEG files(*.jpg), BMP files(*.bmp), TIFF files(*.tif)|*.jpg;*.bmp;*.tif||",
                        nullptr);
    dlg.m_ofn.lpstrInitialDir = m_dir.c_str();

    const auto sizeText = [&]()
    {
        CString text;
        dlg.m_stSize.GetWindowText(text);
        return std::string(text);
    };
    // The colour at the preview's centre.
    const auto centre = [&]()
    {
        CClientDC dc(&dlg.m_preview);
        return GetPixel(dc.GetSafeHdc(), 180, 120);
    };
    struct
    {
        const char* name;
        const char* size;
        COLORREF colour; // at the preview's centre
    } cases[] = {
        {"big.bmp", "(800 x 600)", RGB(200, 20, 20)}, {"broken.jpg", "(0 x 0)", GetSysColor(COLOR_BTNFACE)},
        {"small.jpg", "(64 x 48)", RGB(20, 200, 20)}, {"x.tif.jpg", "(0 x 0)", GetSysColor(COLOR_BTNFACE)},
        {"tall.tif", "(30 x 90)", RGB(20, 20, 200)},
    };
    std::string initialSize;
    CRect rcPreview, rcTemplate;
    CPoint ptTemplate;
    int nListBottom = 0;
    // Moves through the files and folders; its failures end only this part, the dialog is answered after it.
    const auto script = [&](QFileDialog* pDialog)
    {
        initialSize = sizeText();
        dlg.m_preview.GetWindowRect(&rcPreview);
        dlg.ScreenToClient(&rcPreview);
        dlg.GetWindowRect(&rcTemplate);
        ptTemplate = rcTemplate.TopLeft();
        ::ScreenToClient(::GetParent(dlg.m_hWnd), &ptTemplate);
        nListBottom = pDialog->geometry().bottom();
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(MoveTo(pDialog, m_dir + "/" + c.name));
            EXPECT_EQ(std::string(dlg.GetPathName()), m_dir + "/" + c.name);
            EXPECT_EQ(sizeText(), c.size);
            EXPECT_EQ(dlg.m_preview.m_hBitmap != nullptr, std::strcmp(c.size, "(0 x 0)") != 0);
            const COLORREF got = centre();
            // JPEG coding may move a colour a little.
            EXPECT_NEAR(GetRValue(got), GetRValue(c.colour), 8);
            EXPECT_NEAR(GetGValue(got), GetGValue(c.colour), 8);
            EXPECT_NEAR(GetBValue(got), GetBValue(c.colour), 8);
        }
        // Another folder clears the preview.
        ASSERT_TRUE(MoveTo(pDialog, m_dir + "/big.bmp"));
        EXPECT_EQ(sizeText(), "(800 x 600)");
        pDialog->setDirectory(QString::fromStdString(m_dir + "/older"));
        EXPECT_TRUE(ServeUntil([&]() { return std::string(dlg.GetFolderPath()) == m_dir + "/older"; }));
        EXPECT_EQ(sizeText(), "(0 x 0)");
        EXPECT_EQ(dlg.m_preview.m_hBitmap, nullptr);
    };
    WhenEmbeddedFileDialogShows(
        [&](QFileDialog* pDialog)
        {
            script(pDialog);
            // Back, and Open with a picture typed in.
            pDialog->setDirectory(QString::fromStdString(m_dir));
            pDialog->findChild<QLineEdit*>("fileNameEdit")
                ->setText(QString::fromStdString(m_dir + "/small.jpg"));
            QMetaObject::invokeMethod(pDialog, "accept");
        });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(std::string(dlg.GetPathName()), m_dir + "/small.jpg");
    EXPECT_EQ(initialSize, "(0 x 0)");
    // The preview is centred in the template, which lies below the file list.
    EXPECT_EQ(rcPreview, CRect(148, 50, 508, 290));
    EXPECT_EQ(rcTemplate.Size(), CSize(656, 340));
    EXPECT_GT(ptTemplate.y, nListBottom);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

// The Load dialog opens wide enough for its list's columns (name, size, type, date) and its side panel's
// places, the home folder among them, to show whole.
TEST_F(PictureViewTest, TheLoadDialogOpensWithItsColumnsWhole)
{
    std::optional<zrtest::FirstStartDesktop> desktop(std::in_place, m_dir);
    fs::create_directories(m_dir + "/Saved");
    for (const char* pszName :
         {"20261218_050615_CH01.jpg", "20261218_050615_CH16.jpg", "20261218_050616_CH02.bmp"})
        std::ofstream(m_dir + "/Saved/" + pszName, std::ios::binary) << std::string(79360, 'x');
    fs::create_directories(m_dir + "/Saved/older");
    const std::string saved = m_dir + "/Saved";
    CPreviewFileDlg dlg(TRUE, "Image", nullptr, OFN_HIDEREADONLY,
                        "JPEG files(*.jpg), BMP files(*.bmp), TIFF files(*.tif)|*.jpg;*.bmp;*.tif||",
                        nullptr);
    dlg.m_ofn.lpstrInitialDir = saved.c_str();
    std::string cut = "not shown";
    bool bHomeListed = false;
    WhenEmbeddedFileDialogShows(
        [&](QFileDialog* pDialog)
        {
            cut = zrtest::CutFileListTexts(pDialog, 4);
            bHomeListed = desktop->HomeListed(pDialog);
            QMetaObject::invokeMethod(pDialog, "reject");
        });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    desktop.reset();
    EXPECT_TRUE(bHomeListed);
    EXPECT_EQ(cut, "");
}
