/*
 * Answers a control's WM_GETOBJECT with its standard accessible object wrapped in one that gives
 * other names. GiveAccessibleName puts the names in a heap block and hangs it on the window
 * through a subclass. AnswerWithName builds a new wrapper from that block for each request and
 * frees the block when the window goes. The wrapper changes get_accName and passes the other
 * questions to the standard object.
 */
#include "ui/win32/accessible_name.h"

#include <commctrl.h>
#include <oleacc.h>

#include <memory>

#include "platform/win32/handles.h"
#include "platform/win32/late_bound.h"
#include "platform/win32/unicode.h"

namespace ui::win32 {

namespace {

// The control's standard accessible object, with the name replaced.
class NamedAccessible final : public IAccessible {
 public:
  // Takes over the standard object but copies the name and the function: a client may hold this
  // object after WM_NCDESTROY has freed the NameData they came from.
  NamedAccessible(platform::win32::ComPtr<IAccessible> inner, const std::wstring& name,
                  const ChildNames& childNames)
      : inner_(std::move(inner)), name_(name), childNames_(childNames) {}

  // Only the interfaces this class implements are answered with this object, so that get_accName
  // is reached through it. Any other interface comes straight from the standard object.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible) {
      *object = static_cast<IAccessible*>(this);
      // The caller owns this reference and gives it back with Release.
      AddRef();
      return S_OK;
    }
    return inner_->QueryInterface(riid, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the member no longer exists once delete this has run.
    LONG refs = InterlockedDecrement(&refs_);
    if (refs == 0) delete this;
    return refs;
  }

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (child.vt != VT_I4) return inner_->get_accName(child, name);
    // CHILDID_SELF is 0 and means the control itself. Child 0 gets name_, child 3 gets
    // childNames_(3), and without a function child 3 gets an empty text, which the next step hands
    // to the standard object.
    std::wstring text = child.lVal == CHILDID_SELF ? name_
                        : childNames_              ? childNames_(child.lVal)
                                                   : std::wstring();
    if (text.empty()) return inner_->get_accName(child, name);
    if (!name) return E_INVALIDARG;
    *name = platform::win32::late::SysAllocString(text.c_str());
    // The BSTR belongs to the caller, who frees it; a null one here means that the allocation
    // failed.
    return *name ? S_OK : E_OUTOFMEMORY;
  }

  // Everything else is the standard object's.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return inner_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
    return inner_->GetTypeInfo(index, lcid, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override {
    return inner_->GetIDsOfNames(riid, names, count, lcid, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                                   UINT* argError) override {
    return inner_->Invoke(id, riid, lcid, flags, params, result, info, argError);
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return inner_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    return inner_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return inner_->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return inner_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    return inner_->get_accDescription(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    return inner_->get_accRole(child, role);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return inner_->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return inner_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return inner_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
    return inner_->get_accKeyboardShortcut(child, keys);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    return inner_->get_accFocus(child);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return inner_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return inner_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return inner_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    return inner_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return inner_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
    return inner_->accHitTest(left, top, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return inner_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return inner_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return inner_->put_accValue(child, value);
  }

 private:
  platform::win32::ComPtr<IAccessible> inner_;
  std::wstring name_;
  ChildNames childNames_;
  // Starts at 1: the creator holds the first reference without calling AddRef.
  LONG refs_ = 1;
};

// What the subclass needs for one control. It lives on the heap because its address travels as the
// subclass's data until the window is destroyed.
struct NameData {
  std::wstring name;
  ChildNames childNames;
};

LRESULT CALLBACK AnswerWithName(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR data) {
  auto* named = reinterpret_cast<NameData*>(data);
  // The object id is a signed 32-bit value and OBJID_CLIENT is -4. The cast compares the low 32
  // bits alone, so the test holds in a 64-bit process whether or not the upper half was
  // sign-extended.
  if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
    platform::win32::ComPtr<IAccessible> standard;
    // On failure the message falls through to DefSubclassProc, and the control answers as it would
    // without a name.
    if (SUCCEEDED(platform::win32::late::CreateStdAccessibleObject(
            window, OBJID_CLIENT, IID_IAccessible, standard.put_void()))) {
      auto wrapper = platform::win32::MakeComObject<NamedAccessible>(
          std::move(standard), named->name, named->childNames);
      // LresultFromObject keeps the reference it needs, so the local wrapper may be released on
      // return. wParam must be passed on as it came.
      return platform::win32::late::LresultFromObject(IID_IAccessible, wParam, wrapper.get());
    }
  }
  if (message == WM_NCDESTROY) {
    // The procedure and the id 2 together identify the subclass, so both must match those given to
    // SetWindowSubclass.
    platform::win32::late::RemoveWindowSubclass(window, AnswerWithName, 2);
    // Takes back the block that GiveAccessibleName released and frees it at the end of this scope.
    // Nothing below may use named; the message itself still goes on to the control.
    std::unique_ptr<NameData> owned(named);
  }
  return platform::win32::late::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

// Call it on the thread that owns the control, as SetWindowSubclass requires, and once per
// control: a second call with the same procedure and id replaces the data pointer instead of
// adding a second subclass.
void GiveAccessibleName(HWND control, const std::string& name, ChildNames childNames) {
  auto data =
      std::make_unique<NameData>(NameData{platform::win32::Widen(name), std::move(childNames)});
  // Ownership passes to the window only when this succeeds; otherwise data still owns the block
  // and frees it on return.
  if (platform::win32::late::SetWindowSubclass(control, AnswerWithName, 2,
                                               reinterpret_cast<DWORD_PTR>(data.get())))
    data.release();  // freed by the subclass at WM_NCDESTROY
}

}  // namespace ui::win32
