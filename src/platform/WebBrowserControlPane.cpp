#include "platform/WebBrowserControlPane.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <utility>

#include <windows.h>

#include <exdisp.h>
#include <exdispid.h>
#include <mshtml.h>
#include <ocidl.h>
#include <wrl/client.h>

namespace hyt {

using Microsoft::WRL::ComPtr;

namespace {

using AxWinInit = BOOL(WINAPI *)();
using AxGetControl = HRESULT(WINAPI *)(HWND, IUnknown **);

// atl.dll stays loaded once it is: the window class it registers lives in it.
AxGetControl atlHost()
{
    static const AxGetControl getControl = []() -> AxGetControl {
        wchar_t dir[MAX_PATH];
        const UINT length = GetSystemDirectoryW(dir, MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            return nullptr;
        HMODULE atl = LoadLibraryW((std::wstring(dir, length) + L"\\atl.dll").c_str());
        if (!atl)
            return nullptr;
        // Through void(*)(): GetProcAddress's own type fits neither function.
        const auto init = reinterpret_cast<AxWinInit>(reinterpret_cast<void (*)()>(GetProcAddress(atl, "AtlAxWinInit")));
        const auto get = reinterpret_cast<AxGetControl>(reinterpret_cast<void (*)()>(GetProcAddress(atl, "AtlAxGetControl")));
        if (init && get && init())
            return get;
        FreeLibrary(atl);
        return nullptr;
    }();
    return getControl;
}

// Without MSHTML the control still comes up, then never shows a page (Wine
// without its web engine): MSHTML is asked for on its own first.
bool hasMshtml()
{
    ComPtr<IUnknown> document;
    return SUCCEEDED(CoCreateInstance(__uuidof(HTMLDocument), nullptr, CLSCTX_INPROC_SERVER,
                                      IID_PPV_ARGS(document.GetAddressOf())));
}

// No "insert a disk" or "file not found" boxes while DLLs are looked for.
struct QuietErrors {
    QuietErrors() { SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &old); }
    ~QuietErrors() { SetThreadErrorMode(old, nullptr); }
    DWORD old = 0;
};

// A BSTR for the length of a call.
struct Bstr {
    explicit Bstr(const QString &text)
        : value(SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.utf16()), UINT(text.size())))
    {
    }
    ~Bstr() { SysFreeString(value); }
    Bstr(const Bstr &) = delete;
    Bstr &operator=(const Bstr &) = delete;
    BSTR value;
};

// Event arguments come by value or by reference, as the control pleases.
const VARIANT *deref(const VARIANT *v)
{
    while (v && v->vt == (VT_BYREF | VT_VARIANT))
        v = v->pvarVal;
    return v;
}

QUrl urlOf(const VARIANT *arg)
{
    const VARIANT *v = deref(arg);
    BSTR text = nullptr;
    if (v && v->vt == VT_BSTR)
        text = v->bstrVal;
    else if (v && v->vt == (VT_BYREF | VT_BSTR) && v->pbstrVal)
        text = *v->pbstrVal;
    return text ? QUrl(QString::fromWCharArray(text, int(SysStringLen(text)))) : QUrl();
}

void cancel(const VARIANT *arg)
{
    if (arg && arg->vt == (VT_BYREF | VT_BOOL) && arg->pboolVal)
        *arg->pboolVal = VARIANT_TRUE;
}

bool isBlank(const QUrl &url)
{
    return url.scheme() == QLatin1String("about");
}

// Hands the control's events on until detached.
class EventSink final : public IDispatch {
public:
    using Handler = std::function<void(DISPID, const DISPPARAMS &)>;
    explicit EventSink(Handler handler) : m_handler(std::move(handler)) {}
    void detach() { m_handler = nullptr; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        const bool known = iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(DWebBrowserEvents2);
        *out = known ? static_cast<IDispatch *>(this) : nullptr;
        if (!known)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&m_refs)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG refs = InterlockedDecrement(&m_refs);
        if (refs == 0)
            delete this;
        return ULONG(refs);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS *params, VARIANT *, EXCEPINFO *,
                                     UINT *) override
    {
        if (m_handler && params)
            m_handler(id, *params);
        return S_OK;
    }

private:
    ~EventSink() = default;
    LONG m_refs = 1;
    Handler m_handler;
};

// The widget whose native window the control's window fills.
class ControlHost final : public QWidget {
public:
    ControlHost()
    {
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        setObjectName(QStringLiteral("WebBrowser1"));
    }
    HWND control = nullptr;

protected:
    // WM_SIZE brings the native size, whenever and however Qt applies it.
    bool nativeEvent(const QByteArray &, void *message, qintptr *) override
    {
        const auto *msg = static_cast<const MSG *>(message);
        if (msg->message == WM_SIZE && control)
            MoveWindow(control, 0, 0, LOWORD(msg->lParam), HIWORD(msg->lParam), TRUE);
        return false;
    }
};

} // namespace

struct WebBrowserControlPane::Control {
    Control(WebBrowserControlPane &owner, std::function<void(const QUrl &)> open)
        : pane(owner), openExternally(std::move(open)) {}
    ~Control();

    bool create(bool needPages);
    bool advise();
    void start(const QUrl &url);
    void finish(bool failed, const QUrl &url);
    void write();
    bool isTop(const VARIANT *frame) const;
    void event(DISPID id, const DISPPARAMS &params);
    void openOutside(const QUrl &url);

    WebBrowserControlPane &pane;
    std::function<void(const QUrl &)> openExternally;
    bool uninitialize = false;
    QPointer<ControlHost> host;
    HWND window = nullptr;
    ComPtr<IWebBrowser2> browser;
    ComPtr<IUnknown> identity;
    ComPtr<IConnectionPoint> events;
    DWORD cookie = 0;
    EventSink *sink = nullptr;

    QUrl target;                 // what the pane's own load asked for
    bool own = false;            // that load is under way: its navigations pass
    bool busy = false;
    bool written = false;        // the page is, or is to be, a written one
    std::optional<QString> html; // waits for about:blank to load
};

bool WebBrowserControlPane::Control::create(bool needPages)
{
    // Only Qt's Windows platform gives widgets real windows to host in.
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        return false;
    const QuietErrors quiet;
    // Qt has mostly done this already (S_FALSE); a thread in the other mode is put up with.
    const HRESULT ole = OleInitialize(nullptr);
    if (FAILED(ole) && ole != RPC_E_CHANGED_MODE)
        return false;
    uninitialize = SUCCEEDED(ole);
    const AxGetControl getControl = !needPages || hasMshtml() ? atlHost() : nullptr;
    if (!getControl)
        return false;

    host = new ControlHost;
    const auto parent = reinterpret_cast<HWND>(host->winId());
    RECT area{};
    GetClientRect(parent, &area);
    window = CreateWindowExW(0, L"AtlAxWin", L"Shell.Explorer.2", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                             0, 0, area.right, area.bottom, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window)
        return false;
    host->control = window;
    ComPtr<IUnknown> control;
    return SUCCEEDED(getControl(window, control.GetAddressOf())) && control && SUCCEEDED(control.As(&browser))
        && SUCCEEDED(browser.As(&identity)) && advise();
}

bool WebBrowserControlPane::Control::advise()
{
    ComPtr<IConnectionPointContainer> points;
    if (FAILED(browser.As(&points))
        || FAILED(points->FindConnectionPoint(__uuidof(DWebBrowserEvents2), events.GetAddressOf())))
        return false;
    sink = new EventSink([this](DISPID id, const DISPPARAMS &params) { event(id, params); });
    if (SUCCEEDED(events->Advise(sink, &cookie)))
        return true;
    events.Reset();
    return false;
}

WebBrowserControlPane::Control::~Control()
{
    if (events)
        events->Unadvise(cookie);
    if (sink) {
        sink->detach();
        sink->Release();
    }
    events.Reset();
    identity.Reset();
    browser.Reset();
    if (host && !host->parent())
        delete host;
    else if (host && IsWindow(window))
        DestroyWindow(window); // the control goes with its window; the widget is its owner's
    if (uninitialize)
        OleUninitialize();
}

void WebBrowserControlPane::Control::start(const QUrl &url)
{
    target = url;
    own = true;
    busy = true;
    const Bstr address(url.toString(QUrl::FullyEncoded));
    VARIANT where;
    VariantInit(&where);
    where.vt = VT_BSTR;
    where.bstrVal = address.value;
    VARIANT none;
    VariantInit(&none);
    if (!host || FAILED(browser->Navigate2(&where, &none, &none, &none, &none)))
        finish(true, url);
}

// The pane's own load has ended, loaded or failed; written html goes in now.
void WebBrowserControlPane::Control::finish(bool failed, const QUrl &url)
{
    own = false;
    if (html)
        write();
    busy = false;
    if (!failed || written || isBlank(url))
        return;
    // Queued: the receiver may navigate again, which the control takes badly
    // from inside its own event.
    WebBrowserControlPane *p = &pane;
    QMetaObject::invokeMethod(p, [p, url] { Q_EMIT p->navigationError(url); }, Qt::QueuedConnection);
}

void WebBrowserControlPane::Control::write()
{
    const QString page = *std::exchange(html, std::nullopt);
    ComPtr<IDispatch> dispatch;
    ComPtr<IHTMLDocument2> document;
    if (FAILED(browser->get_Document(dispatch.GetAddressOf())) || !dispatch || FAILED(dispatch.As(&document)))
        return;
    SAFEARRAY *lines = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    VARIANT *line = nullptr;
    if (lines && SUCCEEDED(SafeArrayAccessData(lines, reinterpret_cast<void **>(&line)))) {
        line->vt = VT_BSTR;
        line->bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR *>(page.utf16()), UINT(page.size()));
        SafeArrayUnaccessData(lines);
        own = true; // whatever the writing sets off is the pane's own doing
        const Bstr type(QStringLiteral("text/html"));
        VARIANT none;
        VariantInit(&none);
        ComPtr<IDispatch> opened;
        document->open(type.value, none, none, none, opened.GetAddressOf());
        document->write(lines);
        document->close();
        own = false;
    }
    if (lines)
        SafeArrayDestroy(lines); // frees the BSTR with it
}

bool WebBrowserControlPane::Control::isTop(const VARIANT *frame) const
{
    const VARIANT *v = deref(frame);
    ComPtr<IUnknown> unknown;
    return v && v->vt == VT_DISPATCH && v->pdispVal
        && SUCCEEDED(v->pdispVal->QueryInterface(IID_PPV_ARGS(unknown.GetAddressOf())))
        && unknown.Get() == identity.Get();
}

void WebBrowserControlPane::Control::event(DISPID id, const DISPPARAMS &params)
{
    // The control passes arguments last first; arg(i) is the i-th as declared.
    const auto arg = [&params](UINT i) -> const VARIANT * {
        return i < params.cArgs ? &params.rgvarg[params.cArgs - 1 - i] : nullptr;
    };
    switch (id) {
    case DISPID_BEFORENAVIGATE2: {
        // Frames load what their page asks: nothing tells a click from a script there.
        const QUrl to = urlOf(arg(1));
        if (own || !isTop(arg(0)) || to.scheme() == QLatin1String("javascript"))
            return;
        cancel(arg(6));
        openOutside(to);
        return;
    }
    case DISPID_DOCUMENTCOMPLETE:
        // A superseded about:blank may still complete once the real page began.
        if (own && isTop(arg(0)) && isBlank(urlOf(arg(1))) == isBlank(target))
            finish(false, target);
        return;
    case DISPID_NAVIGATEERROR: {
        if (!isTop(arg(0)))
            return; // a frame's failure leaves the page standing
        cancel(arg(4)); // the control's own error page has nothing for us
        const QUrl failed = urlOf(arg(1));
        if (own && isBlank(failed) == isBlank(target))
            finish(true, failed.isEmpty() ? target : failed);
        return;
    }
    case DISPID_NEWWINDOW3:
        cancel(arg(1));
        openOutside(urlOf(arg(4)));
        return;
    case DISPID_NEWWINDOW2: // only where NewWindow3 is not, and without an address
        cancel(arg(1));
        return;
    default:
        return;
    }
}

void WebBrowserControlPane::Control::openOutside(const QUrl &url)
{
    if (url.isEmpty() || isBlank(url))
        return;
    // Later, not inside the control's event: the shell may take its time.
    QMetaObject::invokeMethod(&pane, [open = openExternally, url] { open(url); }, Qt::QueuedConnection);
}

WebBrowserControlPane::WebBrowserControlPane(std::function<void(const QUrl &)> openExternally, QObject *parent)
    : BrowserPane(parent)
    , m_control(std::make_unique<Control>(*this, std::move(openExternally)))
{
}

WebBrowserControlPane::~WebBrowserControlPane() = default;

std::unique_ptr<WebBrowserControlPane> WebBrowserControlPane::create(std::function<void(const QUrl &)> openExternally,
                                                                     QObject *parent)
{
    return make(std::move(openExternally), parent, true);
}

std::unique_ptr<WebBrowserControlPane> WebBrowserControlPane::hostOnly(std::function<void(const QUrl &)> openExternally,
                                                                       QObject *parent)
{
    return make(std::move(openExternally), parent, false);
}

std::unique_ptr<WebBrowserControlPane> WebBrowserControlPane::make(std::function<void(const QUrl &)> openExternally,
                                                                   QObject *parent, bool needPages)
{
    std::unique_ptr<WebBrowserControlPane> pane(new WebBrowserControlPane(std::move(openExternally), parent));
    if (!pane->m_control->create(needPages))
        return nullptr; // the destructor undoes what got done
    return pane;
}

QWidget *WebBrowserControlPane::widget()
{
    return m_control->host;
}

void WebBrowserControlPane::navigate(const QUrl &url)
{
    m_control->html.reset();
    m_control->written = false;
    m_control->start(url);
}

bool WebBrowserControlPane::isBusy() const
{
    return m_control->busy;
}

void WebBrowserControlPane::setSilent(bool silent)
{
    m_control->browser->put_Silent(silent ? VARIANT_TRUE : VARIANT_FALSE);
}

void WebBrowserControlPane::writeDocument(const QString &html)
{
    Control &control = *m_control;
    control.written = true;
    control.busy = true;
    control.html = html;
    if (!isBlank(control.target))
        control.start(QUrl(QStringLiteral("about:blank")));
    else if (!control.own)
        control.finish(false, control.target);
}

} // namespace hyt
