#include "win32/input_accessible.h"

#include <oleacc.h>

#include <utility>

#include "domain/texts.h"
#include "win32/com_apartment.h"
#include "win32/dll_search.h"
#include "win32/messages.h"
#include "win32/text.h"

namespace selvix::win32 {

namespace {

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// A COM object deletes itself in Release, never through an interface
// pointer, so the interface needs no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class InputAccessible final : public IAccessible {
 public:
  InputAccessible(HWND control, std::shared_ptr<const bool> alive, std::wstring name,
                  std::function<std::wstring()> describe, std::wstring defaultAction,
                  IAccessible* standard)
      : control_(control),
        alive_(std::move(alive)),
        name_(std::move(name)),
        describe_(std::move(describe)),
        defaultAction_(std::move(defaultAction)),
        standard_(standard) {}
  InputAccessible(const InputAccessible&) = delete;
  InputAccessible& operator=(const InputAccessible&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
        IsEqualIID(riid, IID_IAccessible)) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return static_cast<ULONG>(InterlockedIncrement(&references_));
  }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch: clients call through the interface itself.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible: name, role and state are the input's own.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (Gone()) return CO_E_OBJNOTCONNECTED;
    if (!IsSelf(child)) return standard_->get_accName(child, name);
    if (!name) return E_POINTER;
    *name = SysAllocString(name_.c_str());
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (Gone()) return CO_E_OBJNOTCONNECTED;
    if (!IsSelf(child)) return standard_->get_accRole(child, role);
    if (!role) return E_POINTER;
    VariantInit(role);
    role->vt = VT_I4;
    role->lVal = ROLE_SYSTEM_RADIOBUTTON;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (Gone()) return CO_E_OBJNOTCONNECTED;
    if (!IsSelf(child)) return standard_->get_accState(child, state);
    if (!state) return E_POINTER;
    VARIANT standard;
    VariantInit(&standard);
    long bits = SUCCEEDED(standard_->get_accState(child, &standard)) && standard.vt == VT_I4
                    ? standard.lVal
                    : 0;
    VariantClear(&standard);
    bits &= ~(STATE_SYSTEM_FOCUSED | STATE_SYSTEM_CHECKED);
    bits |= STATE_SYSTEM_FOCUSABLE;
    if (GetFocus() == control_) bits |= STATE_SYSTEM_FOCUSED;
    if (SendMessageW(control_, BM_GETCHECK, 0, 0) == BST_CHECKED) bits |= STATE_SYSTEM_CHECKED;
    VariantInit(state);
    state->vt = VT_I4;
    state->lVal = bits;
    return S_OK;
  }

  // The rest as the system's standard object of the control answers it.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (Gone()) return CO_E_OBJNOTCONNECTED;
    return standard_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (Gone()) return CO_E_OBJNOTCONNECTED;
    return standard_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    if (Gone()) return CO_E_OBJNOTCONNECTED;
    return standard_->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (Gone()) return CO_E_OBJNOTCONNECTED;
    return standard_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    if (Gone()) return CO_E_OBJNOTCONNECTED;
    if (!IsSelf(child)) return standard_->get_accDescription(child, description);
    if (!description) return E_POINTER;
    std::wstring text;
    try {
      text = describe_();
    } catch (...) {
      return E_OUTOFMEMORY;
    }
    *description = SysAllocString(text.c_str());
    return *description ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    if (Gone()) return CO_E_OBJNOTCONNECTED;
    return standard_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    if (Gone()) return CO_E_OBJNOTCONNECTED;
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    if (Gone()) return CO_E_OBJNOTCONNECTED;
    return standard_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    if (Gone()) return CO_E_OBJNOTCONNECTED;
    return standard_->get_accFocus(child);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    if (Gone()) return CO_E_OBJNOTCONNECTED;
    return standard_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (Gone()) return CO_E_OBJNOTCONNECTED;
    if (!IsSelf(child)) return standard_->get_accDefaultAction(child, action);
    if (!action) return E_POINTER;
    *action = SysAllocString(defaultAction_.c_str());
    return *action ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    if (Gone()) return CO_E_OBJNOTCONNECTED;
    return standard_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    if (Gone()) return CO_E_OBJNOTCONNECTED;
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    if (Gone()) return CO_E_OBJNOTCONNECTED;
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
    if (Gone()) return CO_E_OBJNOTCONNECTED;
    return standard_->accHitTest(left, top, child);
  }
  // Selects the input as a click does, once this call has returned: a
  // selection may pause and show a box, which must not happen inside an
  // incoming COM call.
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    if (Gone()) return CO_E_OBJNOTCONNECTED;
    if (!IsSelf(child)) return standard_->accDoDefaultAction(child);
    return PostMessageW(control_, kSelectByDefaultAction, 0, 0) ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    if (Gone()) return CO_E_OBJNOTCONNECTED;
    return standard_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    if (Gone()) return CO_E_OBJNOTCONNECTED;
    return standard_->put_accValue(child, value);
  }

 private:
  ~InputAccessible() { standard_->Release(); }

  bool Gone() const { return !*alive_; }

  LONG references_ = 1;
  HWND control_;
  std::shared_ptr<const bool> alive_;
  std::wstring name_;
  std::function<std::wstring()> describe_;  // called only while the control lives
  std::wstring defaultAction_;
  IAccessible* standard_;
};
#pragma GCC diagnostic pop

}  // namespace

LRESULT InputAccessibleResult(HWND control, std::shared_ptr<const bool> alive,
                              const std::wstring& name, std::function<std::wstring()> describe,
                              WPARAM wParam) {
  // The libraries load here, from the system folder, rather than at the
  // first call: one that cannot be loaded leaves the screen reader with the
  // system's own object instead of ending the run.
  for (const wchar_t* library : {L"ole32.dll", L"oleaut32.dll", L"oleacc.dll"}) {
    if (!LoadDllFrom(library, DllFolders::System)) return 0;
  }
  JoinComApartment();
  IAccessible* standard = nullptr;
  if (FAILED(CreateStdAccessibleObject(control, OBJID_CLIENT, IID_IAccessible,
                                       reinterpret_cast<void**>(&standard))) ||
      !standard) {
    return 0;
  }
  InputAccessible* accessible = nullptr;
  try {
    accessible = new InputAccessible(control, std::move(alive), name, std::move(describe),
                                     Wide(texts::kInputDefaultAction), standard);
  } catch (...) {
    standard->Release();
    return 0;
  }
  const LRESULT result = LresultFromObject(IID_IAccessible, wParam, accessible);
  accessible->Release();
  return result > 0 ? result : 0;
}

}  // namespace selvix::win32
