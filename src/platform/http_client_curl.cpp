#include <curl/curl.h>

#include <mutex>

#include "platform/http_client.h"

namespace frothwick {

namespace {

constexpr size_t kMaxReplyBytes = 64 * 1024;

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
  CurlHttpClient() {
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // One handle for the whole run: its cookie engine keeps what servers set until the end.
    handle_ = curl_easy_init();
    if (handle_ != nullptr) curl_easy_setopt(handle_, CURLOPT_COOKIEFILE, "");
  }
  ~CurlHttpClient() override {
    if (handle_ != nullptr) curl_easy_cleanup(handle_);
  }
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  HttpResult Get(const HttpRequest& request) override {
    HttpResult result;
    if (handle_ == nullptr) {
      result.error = "the HTTP library could not start";
      return result;
    }
    CURL* h = handle_;
    // Forget the options of the last request but keep the cookies and open connections.
    curl_easy_reset(h);
    Sink sink;
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers) {
      if (name == "User-Agent") continue;  // set below through its own option
      headers = curl_slist_append(headers, (name + ": " + value).c_str());
    }
    for (const auto& [name, value] : request.headers)
      if (name == "User-Agent") curl_easy_setopt(h, CURLOPT_USERAGENT, value.c_str());
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    const CURLcode code = curl_easy_perform(h);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
    curl_slist_free_all(headers);
    if (code != CURLE_OK) {
      result.error = sink.overflow ? "the reply is larger than 64 KiB" : curl_easy_strerror(code);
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
  CURL* handle_ = nullptr;
};

}  // namespace

std::unique_ptr<HttpClient> MakeHttpClient() {
  return std::make_unique<CurlHttpClient>();
}

}  // namespace frothwick
