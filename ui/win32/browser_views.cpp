/*
 * Ties three native controls to their models: a combo box of drives, a combo box of choices and an
 * owner-drawn folder list. Changes flow from the model through ModelChanged, where Items refills
 * the control and Selection only moves its mark. What the user does arrives in OnCommand or
 * OnEnter and goes to the model through the application's Dispatch. Control indexes are model
 * indexes, so both must keep the same order.
 */
#include "ui/win32/browser_views.h"

#include "ui/win32/accessible_name.h"

#include <shellapi.h>

#include <algorithm>

#include "platform/win32/handles.h"
#include "platform/win32/late_bound.h"
#include "platform/win32/unicode.h"
#include "ui/win32/glyph_fallback.h"

namespace ui::win32 {

DriveComboView::DriveComboView(ui::DriveComboBox& model, ui::Application& app, const ViewArgs& args)
    : View(model, app), box_(model) {
  ViewArgs withDropDown = args;
  // A combo box's window height includes its open list. A layout height of 24 adds 240 for the
  // list, and FitHeight then sets the closed part.
  withDropDown.bounds.bottom += MulDiv(args.bounds.bottom - args.bounds.top, 10, 1);
  Create(withDropDown, L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST);
  FitHeight(args.bounds.bottom - args.bounds.top);
  FillDrives();
}

// Item -1 is the selection field, not a list row. A height of 24 gives 18; a height of 10 would
// give 4 and is raised to 8.
void DriveComboView::FitHeight(int height) {
  // The closed box as high as the layout says.
  SendMessageW(hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(height - 6, 8));
}

void DriveComboView::Place(const RECT& bounds, HFONT font, int dpi) {
  RECT withDropDown = bounds;
  withDropDown.bottom += (bounds.bottom - bounds.top) * 10;
  View::Place(withDropDown, font, dpi);
  // Comes after View::Place and takes the layout's height, not the one enlarged for the open list.
  FitHeight(bounds.bottom - bounds.top);
}

void DriveComboView::FillDrives() {
  SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
  for (char letter : box_.Drives()) {
    // Takes capital letters: 'C' - 'A' + 'a' is 'c', shown as c: in the list.
    wchar_t text[] = {static_cast<wchar_t>(letter - 'A' + 'a'), L':', 0};
    SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  ShowDrive();
}

void DriveComboView::ShowDrive() {
  const auto& drives = box_.Drives();
  auto it = std::find(drives.begin(), drives.end(), box_.Drive());
  // A drive that is not in the list, such as 0 for none, gives -1, which clears the selection.
  SendMessageW(hwnd_, CB_SETCURSEL, it == drives.end() ? -1 : it - drives.begin(), 0);
}

void DriveComboView::ModelChanged(ui::Aspect aspect) {
  View::ModelChanged(aspect);
  if (aspect == ui::Aspect::Items) FillDrives();
  if (aspect == ui::Aspect::Selection) ShowDrive();
}

void DriveComboView::OnCommand(WORD code) {
  if (code != CBN_SELCHANGE) return;
  LRESULT index = SendMessageW(hwnd_, CB_GETCURSEL, 0, 0);
  const auto& drives = box_.Drives();
  // CB_GETCURSEL answers -1 when nothing is selected.
  if (index < 0 || index >= static_cast<LRESULT>(drives.size())) return;
  // Copied before the dispatch: SetDrive may read the drives again and so replace the vector that
  // drives refers to.
  char letter = drives[static_cast<std::size_t>(index)];
  app_.Dispatch([this, letter] { box_.SetDrive(letter); });
}

ChoiceComboView::ChoiceComboView(ui::ComboBox& model, ui::Application& app, const ViewArgs& args)
    : View(model, app),
      box_(model),
      height_(args.bounds.bottom - args.bounds.top),
      formFont_(args.font) {
  ViewArgs withDropDown = args;
  withDropDown.bounds.bottom += height_ * 8;
  Create(withDropDown, L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST);
  SendMessageW(hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(height_ - 6, 8));
  FillItems();
}

// The order counts: formFont_ must be current before FitFont, the field height is set after the
// font because a font change can make the control work it out anew, and the width is measured in
// the final font.
void ChoiceComboView::Place(const RECT& bounds, HFONT font, int dpi) {
  height_ = bounds.bottom - bounds.top;
  RECT withDropDown = bounds;
  withDropDown.bottom += height_ * 8;
  View::Place(withDropDown, font, dpi);
  formFont_ = font;
  FitFont();
  SendMessageW(hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(height_ - 6, 8));
  FitDroppedWidth();
}

void ChoiceComboView::FillItems() {
  SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
  for (const std::string& item : box_.Items())
    SendMessageW(hwnd_, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(platform::win32::Widen(item).c_str()));
  // Emptying the box dropped its selection, so it is restored from the model here.
  SendMessageW(hwnd_, CB_SETCURSEL, box_.Selected(), 0);
  FitFont();
  SendMessageW(hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(height_ - 6, 8));
  FitDroppedWidth();
}

// Picks one font for the whole box by asking for one that suits all the items' texts joined
// together. It starts from formFont_ and not from the control's present font, which may be a
// substitute chosen for earlier items.
void ChoiceComboView::FitFont() {
  std::wstring all;
  for (const std::string& item : box_.Items()) all += platform::win32::Widen(item);
  if (!formFont_) return;
  platform::win32::ScopedWindowDC dc(hwnd_);
  HFONT font = all.empty() || !dc.get() ? formFont_
                                        : SharedGlyphFallback().FontFor(dc.get(), formFont_, all);
  // Sent only on a real change, which spares the control a needless new layout and repaint.
  if (font != reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0)))
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

// Widens the open list to its longest item while the closed box keeps its width. It measures with
// the font the control has now, so FitFont must have run.
void ChoiceComboView::FitDroppedWidth() {
  RECT box;
  GetWindowRect(hwnd_, &box);
  int width = box.right - box.left;
  platform::win32::ScopedWindowDC dc(hwnd_);
  if (!dc.get()) return;
  platform::win32::ScopedSelect font(
      dc.get(), reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0)));
  for (const std::string& item : box_.Items()) {
    std::wstring text = platform::win32::Widen(item);
    SIZE size{};
    GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
    // With a box of 120, a text of 150 and a scroll bar of 17, the list becomes 150 + 34 = 184
    // wide.
    width = std::max<int>(width, size.cx + 2 * GetSystemMetrics(SM_CXVSCROLL));
  }
  width = std::min(width, GetSystemMetrics(SM_CXSCREEN));
  SendMessageW(hwnd_, CB_SETDROPPEDWIDTH, width, 0);
}

void ChoiceComboView::ModelChanged(ui::Aspect aspect) {
  View::ModelChanged(aspect);
  if (aspect == ui::Aspect::Items) FillItems();
  if (aspect == ui::Aspect::Selection) SendMessageW(hwnd_, CB_SETCURSEL, box_.Selected(), 0);
}

void ChoiceComboView::OnCommand(WORD code) {
  // A pick ends the open list (the entry already selected too, which takes the
  // player back to it); with the list closed, an arrow key picks at once. The
  // entries the mouse passes over in the open list are no picks.
  bool dropped = SendMessageW(hwnd_, CB_GETDROPPEDSTATE, 0, 0);
  if (code != CBN_SELENDOK && (code != CBN_SELCHANGE || dropped)) return;
  int index = static_cast<int>(SendMessageW(hwnd_, CB_GETCURSEL, 0, 0));
  // The index is read now and captured by value, so the choice does not depend on the control's
  // later state.
  app_.Dispatch([this, index] { box_.Choose(index); });
}

namespace {

// Sits in front of the list box for two things: it turns Enter into OnEnter and answers text
// requests from the model, since the list holds no strings.
LRESULT CALLBACK FolderListKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR data) {
  auto* view = reinterpret_cast<FolderListView*>(data);
  // A dialog's message loop would otherwise take Enter for its default button. Only Enter is
  // claimed; for other keys the list box gives its own answer.
  if (message == WM_GETDLGCODE && lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) return DLGC_WANTMESSAGE;
  }
  if (message == WM_KEYDOWN && wParam == VK_RETURN) {
    view->OnEnter();
    return 0;
  }
  // The key press above is followed by this character, which the list box would otherwise take as
  // typed input.
  if (message == WM_CHAR && wParam == L'\r') return 0;
  // The entries' texts, for whoever asks the list in this process.
  if (message == LB_GETTEXTLEN) return view->EntryText(wParam, nullptr);
  if (message == LB_GETTEXT) return view->EntryText(wParam, reinterpret_cast<wchar_t*>(lParam));
  if (message == WM_NCDESTROY)
    platform::win32::late::RemoveWindowSubclass(window, FolderListKeys, 1);
  return platform::win32::late::DefSubclassProc(window, message, wParam, lParam);
}

// With SHGFI_USEFILEATTRIBUTES the shell goes by the directory attribute and does not look the
// name up on disk. The list returned is the system's own and must not be destroyed; it is null on
// failure.
int SystemIcon(const wchar_t* name, UINT extra, HIMAGELIST& list) {
  SHFILEINFOW info{};
  list = reinterpret_cast<HIMAGELIST>(platform::win32::late::SHGetFileInfoW(
      name, FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info,
      SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | extra));
  return info.iIcon;
}

}  // namespace

// LBS_NODATA works only with LBS_OWNERDRAWFIXED and without LBS_HASSTRINGS or LBS_SORT, so these
// styles must change together. The subclass and the name function both keep this view's address,
// so the view must be there as long as the window can call them.
FolderListView::FolderListView(ui::DirectoryListBox& model, ui::Application& app,
                               const ViewArgs& args, int itemHeight96,
                               const std::string& accessibleName)
    : View(model, app), list_(model), itemHeight96_(itemHeight96) {
  // Drawn from the model, which also answers for the entries' texts.
  Create(
      args, L"LISTBOX",
      WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_NODATA | LBS_NOINTEGRALHEIGHT,
      WS_EX_CLIENTEDGE);
  SendMessageW(hwnd_, LB_SETITEMHEIGHT, 0, ScaleForDpi(itemHeight96_, WindowDpi(args.parent)));
  platform::win32::late::SetWindowSubclass(hwnd_, FolderListKeys, 1,
                                           reinterpret_cast<DWORD_PTR>(this));
  // A list has no caption of its own: its text is the name screen readers say.
  SetWindowTextW(hwnd_, platform::win32::Widen(accessibleName).c_str());
  // A list without strings of its own cannot tell screen readers its
  // entries' texts; its accessible object does, from the model.
  GiveAccessibleName(hwnd_, accessibleName, [this](long child) {
    const auto& entries = list_.Entries();
    // Child ids start at 1, so child 1 is entries[0]. An id outside the list gives an empty text,
    // which leaves the standard answer.
    if (child < 1 || static_cast<std::size_t>(child) > entries.size()) return std::wstring();
    return platform::win32::Widen(entries[static_cast<std::size_t>(child) - 1].text);
  });
  FillEntries();
}

void FolderListView::FillEntries() {
  // The list holds no entries of its own, only their count: a folder of tens
  // of thousands of subfolders fills it at once. Texts come from the model.
  SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(hwnd_, LB_SETCOUNT, list_.Entries().size(), 0);
  // Comes after the count, because the list refuses an index beyond the count it knows.
  SendMessageW(hwnd_, LB_SETCURSEL, list_.Selected(), 0);
  SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
  // Turning redraw back on does not repaint what changed meanwhile; this does.
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// Serves both requests: without a buffer it gives only the length, with one it also copies. The
// length leaves out the terminating null, so a caller's buffer needs one character more. An index
// of -1 arrives as a huge unsigned number and gets LB_ERR.
LRESULT FolderListView::EntryText(WPARAM index, wchar_t* buffer) const {
  const auto& entries = list_.Entries();
  if (index >= entries.size()) return LB_ERR;
  std::wstring text = platform::win32::Widen(entries[index].text);
  if (buffer) wcscpy(buffer, text.c_str());
  return static_cast<LRESULT>(text.size());
}

void FolderListView::ModelChanged(ui::Aspect aspect) {
  View::ModelChanged(aspect);
  if (aspect == ui::Aspect::Items) FillEntries();
  if (aspect == ui::Aspect::Selection) SendMessageW(hwnd_, LB_SETCURSEL, list_.Selected(), 0);
}

void FolderListView::Place(const RECT& bounds, HFONT font, int dpi) {
  View::Place(bounds, font, dpi);
  // Scaled from the 96-dpi height each time, so repeated moves between screens add no rounding
  // errors.
  SendMessageW(hwnd_, LB_SETITEMHEIGHT, 0, ScaleForDpi(itemHeight96_, dpi));
}

void FolderListView::OnCommand(WORD code) {
  if (code == LBN_SELCHANGE) {
    int index = static_cast<int>(SendMessageW(hwnd_, LB_GETCURSEL, 0, 0));
    app_.Dispatch([this, index] { list_.Select(index); });
  } else if (code == LBN_DBLCLK) {
    // Needs no index: the first click of the pair has already selected the entry.
    app_.Dispatch([this] { list_.OpenSelected(); });
  }
}

void FolderListView::OnEnter() {
  app_.Dispatch([this] { list_.OpenSelected(); });
}

// Copies the icon from a strip of four cells drawn beforehand: closed and open on the window
// colour, then closed and open on the highlight colour. The strip is made again when the icon size
// or either system colour changes.
void FolderListView::DrawFolderIcon(HDC dc, bool open, bool selected, int x, int y, int size) {
  const COLORREF backgrounds[2] = {GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_HIGHLIGHT)};
  if (!iconDc_ || size != iconCellSize_ || backgrounds[0] != iconBackgrounds_[0] ||
      backgrounds[1] != iconBackgrounds_[1]) {
    // The new DC replaces the old one first, which frees the old bitmap from its selection before
    // the next line replaces it.
    iconDc_.reset(CreateCompatibleDC(dc));
    // Made to match dc: a new memory DC holds a monochrome bitmap, and one made to match that
    // would lose the colours.
    iconCells_.reset(CreateCompatibleBitmap(dc, 4 * size, size));
    if (iconDc_ && iconCells_) {
      SelectObject(iconDc_.get(), iconCells_.get());
      for (int cell = 0; cell < 4; ++cell) {
        RECT r{cell * size, 0, (cell + 1) * size, size};
        FillRect(iconDc_.get(), &r, GetSysColorBrush(cell >= 2 ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        platform::win32::late::ImageList_Draw(icons_, cell % 2 ? openIcon_ : closedIcon_,
                                              iconDc_.get(), r.left, 0, ILD_TRANSPARENT);
      }
      iconBackgrounds_[0] = backgrounds[0];
      iconBackgrounds_[1] = backgrounds[1];
      iconCellSize_ = size;
    } else {
      // Without the DC this icon is drawn directly below, and the next call tries the strip again.
      iconDc_.reset();
    }
  }
  if (!iconDc_) {
    platform::win32::late::ImageList_Draw(icons_, open ? openIcon_ : closedIcon_, dc, x, y,
                                          ILD_TRANSPARENT);
    return;
  }
  // For a selected open folder at size 16 the cell is 2 + 1 = 3, so the copy starts at x = 48.
  BitBlt(dc, x, y, size, size, iconDc_.get(), ((selected ? 2 : 0) + (open ? 1 : 0)) * size, 0,
         SRCCOPY);
}

bool FolderListView::OnDrawItem(const DRAWITEMSTRUCT& item) {
  const auto& entries = list_.Entries();
  // An empty list that has the focus is drawn with item -1; there is no entry to paint.
  if (item.itemID == static_cast<UINT>(-1) || item.itemID >= entries.size()) return true;
  const auto& entry = entries[item.itemID];
  HDC dc = item.hDC;
  bool selected = item.itemState & ODS_SELECTED;
  RECT r = item.rcItem;
  FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // Each level indents by half a row: at level 2 in a row 18 high the icon starts 2 + 18 = 20 from
  // the left edge.
  int x = r.left + 2 + entry.level * (r.bottom - r.top) / 2;
  int iconSize = GetSystemMetrics(SM_CXSMICON);
  if (!icons_) {
    // Asked for when first drawn: the shell's icons cost time at start-up.
    closedIcon_ = SystemIcon(L"folder", 0, icons_);
    openIcon_ = SystemIcon(L"folder", SHGFI_OPENICON, icons_);
  }
  if (icons_ && !entry.waiting)
    DrawFolderIcon(dc, entry.open, selected, x, r.top + (r.bottom - r.top - iconSize) / 2,
                   iconSize);
  // Moves on for the waiting line too, so its text lines up with entries that have an icon.
  x += iconSize + 3;
  std::wstring text = platform::win32::Widen(entry.text);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected        ? COLOR_HIGHLIGHTTEXT
                               : entry.waiting ? COLOR_GRAYTEXT
                                               : COLOR_WINDOWTEXT));
  RECT textRect{x, r.top, r.right, r.bottom};
  // Chosen for each entry's text, so one name in another script does not change the font of the
  // rest. The selection ends with this function, leaving the DC's font as it was.
  platform::win32::ScopedSelect font(
      dc, SharedGlyphFallback().FontFor(
              dc, reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0)), text));
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
  return true;
}

}  // namespace ui::win32
