#include <curl/curl.h>
#include <dlfcn.h>

#include <string>

#include "platform/http_client.h"

namespace frothwick {

namespace {

constexpr size_t kMaxReplyBytes = 64 * 1024;

// libcurl is loaded with the first request rather than with the program: it brings some thirty
// libraries (TLS, Kerberos, LDAP ...) whose loading would add to every start and to the memory of
// every run, while most runs never send a score.
struct CurlLibrary {
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&curl_easy_reset) easyReset = nullptr;
  decltype(&curl_easy_setopt) easySetopt = nullptr;
  decltype(&curl_easy_perform) easyPerform = nullptr;
  decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
  decltype(&curl_easy_strerror) easyStrerror = nullptr;
  decltype(&curl_slist_append) slistAppend = nullptr;
  decltype(&curl_slist_free_all) slistFreeAll = nullptr;
  std::string error;  // why it could not be loaded; empty when loaded

  static const CurlLibrary& Get() {
    static const CurlLibrary library = Load();
    return library;
  }

 private:
  template <typename F>
  static void Find(void* handle, const char* name, F& out, std::string& error) {
    out = reinterpret_cast<F>(dlsym(handle, name));
    if (out == nullptr && error.empty()) error = std::string("libcurl lacks ") + name;
  }
  static CurlLibrary Load() {
    CurlLibrary lib;
    void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = dlerror();
      lib.error = std::string("the HTTP library cannot be loaded: ") +
                  (why != nullptr ? why : "libcurl.so.4 not found");
      return lib;
    }
    Find(handle, "curl_global_init", lib.globalInit, lib.error);
    Find(handle, "curl_easy_init", lib.easyInit, lib.error);
    Find(handle, "curl_easy_cleanup", lib.easyCleanup, lib.error);
    Find(handle, "curl_easy_reset", lib.easyReset, lib.error);
    Find(handle, "curl_easy_setopt", lib.easySetopt, lib.error);
    Find(handle, "curl_easy_perform", lib.easyPerform, lib.error);
    Find(handle, "curl_easy_getinfo", lib.easyGetinfo, lib.error);
    Find(handle, "curl_easy_strerror", lib.easyStrerror, lib.error);
    Find(handle, "curl_slist_append", lib.slistAppend, lib.error);
    Find(handle, "curl_slist_free_all", lib.slistFreeAll, lib.error);
    // Stays loaded for the rest of the run.
    if (lib.error.empty() && lib.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      lib.error = "the HTTP library could not start";
    return lib;
  }
};

struct Sink {
  std::string body;
  bool overflow = false;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  if (sink->body.size() + n > kMaxReplyBytes) {
    sink->overflow = true;
    return 0;  // makes libcurl stop with a write error
  }
  sink->body.append(data, n);
  return n;
}

class CurlHttpClient final : public HttpClient {
 public:
  CurlHttpClient() = default;
  ~CurlHttpClient() override {
    if (handle_ != nullptr) CurlLibrary::Get().easyCleanup(handle_);
  }
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  HttpResult Get(const HttpRequest& request) override {
    HttpResult result;
    const CurlLibrary& curl = CurlLibrary::Get();
    if (!curl.error.empty()) {
      result.error = curl.error;
      return result;
    }
    CURL* h = Handle();
    if (h == nullptr) {
      result.error = "the HTTP library could not start";
      return result;
    }
    // Forget the options of the last request but keep the cookies and open connections.
    curl.easyReset(h);
    Sink sink;
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers) {
      if (name == "User-Agent") continue;  // set below through its own option
      headers = curl.slistAppend(headers, (name + ": " + value).c_str());
    }
    for (const auto& [name, value] : request.headers)
      if (name == "User-Agent") curl.easySetopt(h, CURLOPT_USERAGENT, value.c_str());
    curl.easySetopt(h, CURLOPT_URL, request.url.c_str());
    curl.easySetopt(h, CURLOPT_HTTPGET, 1L);
    curl.easySetopt(h, CURLOPT_HTTPHEADER, headers);
    // The cookie engine is started once; it and its cookies outlive the resets. (Starting it
    // again before each request made libcurl 7.88 lose a little memory at every reset.)
    if (!cookiesStarted_) curl.easySetopt(h, CURLOPT_COOKIEFILE, "");
    cookiesStarted_ = true;
    curl.easySetopt(h, CURLOPT_PROXY, "");
    curl.easySetopt(h, CURLOPT_NOPROXY, "*");
    curl.easySetopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easySetopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easySetopt(h, CURLOPT_NOSIGNAL, 1L);
    curl.easySetopt(h, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    curl.easySetopt(h, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    curl.easySetopt(h, CURLOPT_WRITEFUNCTION, Collect);
    curl.easySetopt(h, CURLOPT_WRITEDATA, &sink);
    const CURLcode code = curl.easyPerform(h);
    curl.easyGetinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
    curl.slistFreeAll(headers);
    if (code != CURLE_OK) {
      result.error = sink.overflow ? "the reply is larger than 64 KiB" : curl.easyStrerror(code);
      return result;
    }
    result.body = std::move(sink.body);
    if (result.status < 200 || result.status > 299) {
      result.error = "HTTP status " + std::to_string(result.status);
      return result;
    }
    result.ok = true;
    return result;
  }

 private:
  // The handle is made with the first request.
  CURL* Handle() {
    if (!started_) {
      started_ = true;
      const CurlLibrary& curl = CurlLibrary::Get();
      // One handle for the whole run: its cookie engine keeps what servers set until the end.
      handle_ = curl.easyInit();
    }
    return handle_;
  }

  bool started_ = false;
  bool cookiesStarted_ = false;
  CURL* handle_ = nullptr;
};

}  // namespace

std::unique_ptr<HttpClient> MakeHttpClient() {
  return std::make_unique<CurlHttpClient>();
}

}  // namespace frothwick
