// frothwick-scored: the score server of Frothwick. It answers the game's version request with a
// single-use token, stores checked score reports, and serves the online table and a home page.
//
//   frothwick-scored --port N --db FILE [--bind ADDR] [--key C] [--rate N]
//
// When ready it prints "listening on ADDR:PORT" (with --port 0 the port it was given). SIGTERM or
// SIGINT stops it cleanly; every stored score is already committed to the database.
#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "score_service.h"
#include "sqlite_store.h"

using namespace frothwick::scored;

namespace {

int Usage(const std::string& why) {
  if (!why.empty()) std::cerr << "frothwick-scored: " << why << "\n";
  std::cerr << "usage: frothwick-scored --port N --db FILE [--bind ADDR] [--key C] [--rate N]\n"
               "  --port N    TCP port (0: any free port, printed when ready)\n"
               "  --db FILE   the SQLite database (created when missing)\n"
               "  --bind ADDR address to listen on (default 127.0.0.1)\n"
               "  --key C     the one-character key the game sends (default F)\n"
               "  --rate N    requests per minute per client address (default 60)\n";
  return why.empty() ? 0 : 2;
}

bool ParseInt(const std::string& text, long lo, long hi, long& out) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  out = std::stol(text);
  return out >= lo && out <= hi;
}

std::string Now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// Log lines carry no raw request text: only printable ASCII of it, shortened.
std::string Printable(const std::string& text) {
  std::string out;
  for (char c : text.substr(0, 200)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  long port = -1, rate = 60;
  std::string db, bind = "127.0.0.1";
  char key = 'F';
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return Usage("");
    if (i + 1 >= argc) return Usage(a + " needs a value");
    const std::string v = argv[++i];
    if (a == "--port") {
      if (!ParseInt(v, 0, 65535, port)) return Usage("bad port " + v);
    } else if (a == "--db") {
      db = v;
    } else if (a == "--bind") {
      bind = v;
    } else if (a == "--key") {
      if (v.size() != 1 || !std::isalnum(static_cast<unsigned char>(v[0])))
        return Usage("the key is one letter or digit");
      key = v[0];
    } else if (a == "--rate") {
      if (!ParseInt(v, 1, 100000, rate)) return Usage("bad rate " + v);
    } else {
      return Usage("unknown option " + a);
    }
  }
  if (port < 0) return Usage("--port is needed");
  if (db.empty()) return Usage("--db is needed");

  // Signals are taken by one thread that stops the server; every other thread blocks them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<SqliteScoreStore> store;
  try {
    store = std::make_unique<SqliteScoreStore>(db);
  } catch (const std::exception& e) {
    std::cerr << "frothwick-scored: " << e.what() << "\n";
    return 1;
  }
  ServiceOptions options;
  options.key = key;
  options.requestsPerMinute = static_cast<int>(rate);
  ScoreService service(*store, options);

  httplib::Server server;
  server.set_payload_max_length(4096);
  server.set_read_timeout(5, 0);
  server.set_write_timeout(5, 0);
  server.set_keep_alive_max_count(20);
  server.set_keep_alive_timeout(2);
  // One log line per request, written when it has been answered; the handler leaves a note.
  static thread_local std::string note;
  server.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
    const Reply r =
        service.Get(req.remote_addr, req.target, static_cast<int64_t>(std::time(nullptr)));
    res.status = r.status;
    res.set_content(r.body, r.contentType.c_str());
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    note = r.note;
  });
  server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    std::cerr << Now() << " " << req.remote_addr << " " << Printable(req.method) << " "
              << Printable(req.path) << " " << res.status << (note.empty() ? "" : " ") << note
              << std::endl;
    note.clear();
  });

  const int bound =
      port == 0 ? server.bind_to_any_port(bind)
                : (server.bind_to_port(bind, static_cast<int>(port)) ? static_cast<int>(port) : -1);
  if (bound < 0) {
    std::cerr << "frothwick-scored: cannot listen on " << bind << ":" << port << "\n";
    return 1;
  }

  std::thread stopper([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    if (sig != 0) std::cerr << Now() << " stopping on signal " << sig << std::endl;
    server.stop();
  });

  std::cout << "listening on " << bind << ":" << bound << std::endl;
  std::cerr << Now() << " frothwick-scored serving " << db << " on " << bind << ":" << bound
            << std::endl;
  const bool ok = server.listen_after_bind();
  // Ended by a signal, or the listening socket failed: wake the stopper if it still waits.
  pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  store.reset();
  std::cerr << Now() << " stopped" << std::endl;
  return ok ? 0 : 1;
}
