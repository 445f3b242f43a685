/*
 * Checks the web client against a real HTTP server on the loopback interface. It covers how
 * queries and form bodies are encoded and which wivsar.ini keys they carry, and how errors,
 * refusals, redirects and unreachable servers become messages. It also checks that a session
 * header is kept and sent again, that one thread reuses one connection, and how batches keep a few
 * requests in flight and hand answers over in order. LoopbackServer records each request under a
 * mutex so the test thread can read them afterwards, and Gate lets handlers hold requests until
 * others arrive, which shows concurrency without sleeping. pointAt writes the ini file before a
 * test's requests.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

#include "common/loopback_http.h"
#include "core/error.h"
#include "core/web_client.h"
#include "test_support.h"

namespace {

using namespace core;

// What the server saw of one request.
struct Seen {
    // The target includes the query string, so tests compare the exact encoding the client sent.
    std::string method, target, contentType, body;
    // The query or form fields as the server decoded them.
    httplib::Params params;
    std::string session; // the session header, empty when none was sent
    int port = 0;        // the client's port: one per connection
};

// A loopback server that answers scripted paths and records what it was asked.
class LoopbackServer {
  public:
    // Answers `path` (GET and POST) with `body` and `status`, recording every request.
    void answer(const std::string& path, std::string body, int status = 200,
                const std::string& session = {}) {
        // Body, status and session are captured by value because the handler runs on server
        // threads after answer has returned.
        auto handler = [this, body, status, session](const httplib::Request& req,
                                                     httplib::Response& res) {
            record(req);
            res.status = status;
            // The header is sent only for a non-empty session, so the other answers test that an
            // already kept session survives.
            if (!session.empty()) res.set_header(kSessionHeader, session);
            res.set_content(body, "application/json");
        };
        // Registered for both methods, so one path serves both the GET fetches and the form posts.
        http_.server().Get(path, handler);
        http_.server().Post(path, handler);
    }
    // Answers `path` (GET) by `handler`, recording every request first.
    void handle(const std::string& path,
                std::function<void(const httplib::Request&, httplib::Response&)> handler) {
        http_.server().Get(path,
                           [this, handler](const httplib::Request& req, httplib::Response& res) {
                               record(req);
                               handler(req, res);
                           });
    }
    // The request is recorded before the redirect is sent, so a test can show that the redirect's
    // target was never asked for.
    void redirect(const std::string& path, const std::string& to) {
        http_.server().Get(path, [this, to](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_redirect(to);
        });
    }

    // Returns a copy taken under the lock, which is usable while server threads are still
    // recording.
    std::vector<Seen> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    QString base() const { return http_.base(); }
    int port() const { return http_.port(); }
    httplib::Server& server() { return http_.server(); }

  private:
    // Runs on the server's worker threads, which is why the lock is needed.
    void record(const httplib::Request& req) {
        std::lock_guard lock(mutex_);
        seen_.push_back({req.method, req.target, req.get_header_value("Content-Type"), req.body,
                         req.params, req.get_header_value(kSessionHeader), req.remote_port});
    }

    std::mutex mutex_;
    std::vector<Seen> seen_;
    LoopbackHttp http_; // last: it stops before what its handlers use goes
};

// The token written into the ini file. Its blank checks the encoding (%20 in queries, '+' in form
// bodies), and tests check that messages never contain it.
const char* const kSecret = "s3cret token";

class WebClientTest : public CoreTest {
  protected:
    // The session secret belongs to the whole process, so it is cleared before and after each test
    // to keep one test's session out of the next.
    WebClientTest() { setSessionSecret({}); } // the process's session: none yet
    ~WebClientTest() override { setSessionSecret({}); }
    // Writes hosts and the keys the client adds to requests: notoken, email, and a namadb
    // containing '/' and a blank so that its encoding shows.
    void pointAt(const QString& base) {
        writeIni(QStringLiteral("[wivsar]\nhosts=db-server:\n[serverjson]\nhosts=%1\nnotoken=%2\n"
                                "email=admin@koperasi.id\nnamadb=Cabang/bogor 2026.fdb\n")
                     .arg(base, kSecret)
                     .toUtf8());
    }
    LoopbackServer server_;
};

TEST(PercentEncode, KeepsOnlyUnreservedCharacters) {
    struct Case {
        const char* value;
        const char* expected;
    };
    // Only letters, digits and '-._~' stay as they are. Everything else is percent-encoded byte by
    // byte from UTF-8 with upper-case hex, and each blank becomes %20.
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"Siti Aminah", "Siti%20Aminah"},
        {"Siti  Aminah", "Siti%20%20Aminah"},
        {"a&b=c#d", "a%26b%3Dc%23d"},
        {"100% +1", "100%25%20%2B1"},
        {"04/03/2026", "04%2F03%2F2026"},
        {"Jos\xC3\xA9", "Jos%C3%A9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(percentEncode(QString::fromUtf8(c.value)), c.expected);
    }
    // buildUrl joins base and path, then adds the pairs after '?', or after '&' when the path
    // already has a query; an empty value still gives 'x='.
    EXPECT_EQ(buildUrl("http://h", "/a.php", {{"k", "v w"}, {"x", ""}}),
              "http://h/a.php?k=v%20w&x=");
    EXPECT_EQ(buildUrl("http://h", "/a.php?token=t", {{"k", "v"}}), "http://h/a.php?token=t&k=v");
}

TEST_F(WebClientTest, QueryCarriesTheFileKeysAndEveryValueAsTyped) {
    pointAt(server_.base());
    server_.answer("/login/cek_user.php", R"({"ada": true})");
    server_.answer("/inp_trans/set_desa.php", "[]");
    // Every character a query must escape, plus a non-ASCII one, to show that the server decodes
    // exactly what was typed.
    const QString typed = QString::fromUtf8("a&b#c=d%e+f g \xC3\xA9");
    // The last argument decides whether namadb is added: the first target carries only token and
    // email, the second has namadb after them and before the caller's pairs.
    const Answer answer = fetchJson("/login/cek_user.php",
                                    {{"userid", "ADI"}, {"paswrd", typed}, {"nokant", ""}}, false);
    EXPECT_TRUE(answer.field("ada").boolean());
    EXPECT_EQ(answer.source(), "/login/cek_user.php");

    fetchText("/inp_trans/set_desa.php", {{"idinpt", "ADI"}}, true);
    const std::vector<Seen> seen = server_.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/login/cek_user.php?token=s3cret%20token&email=admin%40koperasi.id"
                              "&userid=ADI&paswrd=a%26b%23c%3Dd%25e%2Bf%20g%20%C3%A9&nokant=");
    EXPECT_EQ(QString::fromStdString(seen[0].params.find("paswrd")->second), typed);
    EXPECT_EQ(seen[1].target,
              "/inp_trans/set_desa.php?token=s3cret%20token&email=admin%40koperasi.id"
              "&namadb=Cabang%2Fbogor%202026.fdb&idinpt=ADI");
}

TEST_F(WebClientTest, BodyArrivesByteForByte) {
    pointAt(server_.base());
    // Ten bytes including an invalid UTF-8 byte, a NUL, CR LF and 0xFF. The explicit length keeps
    // the NUL and what follows it, and fetchText must neither convert nor trim any of them.
    const std::string body("[\"a\xE9\"]\0\r\n\xFF", 10);
    server_.answer("/login/lis_menu.php", body);
    EXPECT_EQ(streamToString(fetchText("/login/lis_menu.php", {}, false)), body);
}

TEST_F(WebClientTest, ErrorStatusNamesPathAndStatusButNotTheToken) {
    pointAt(server_.base());
    server_.answer("/login/lis_tahun.php", "oops", 500);
    const QString message =
        messageOf<WebError>([] { fetchJson("/login/lis_tahun.php", {}, false); });
    // A 500 without the service's own words gives the general message, followed by URL and status
    // in parentheses. The URL is base plus path, without the query that carries the token.
    EXPECT_EQ(message, QStringLiteral("Layanan web sedang bermasalah. Ulangi sebentar lagi; bila "
                                      "tetap gagal, hubungi pengelola sistem. "
                                      "(%1/login/lis_tahun.php: HTTP 500)")
                           .arg(server_.base()));
    EXPECT_FALSE(message.contains("s3cret"));
}

// The secret of a session header is kept and sent with every later request, GET and
// form post alike; a later answer without the header keeps it.
TEST_F(WebClientTest, SessionHeaderIsKeptAndSentWithEveryLaterRequest) {
    pointAt(server_.base());
    server_.answer("/login/lis_kantor.php", "[]");
    server_.answer("/login/cek_user.php", R"({"ada": true})", 200, "a1b2c3");
    server_.answer("/inp_trans/set_desa.php", "[]");
    server_.answer("/laporan/data.php", "[]");
    // The first two requests go out before any session header has been answered; the second one's
    // answer sets it.
    fetchJson("/login/lis_kantor.php", {}, false);
    fetchJson("/login/cek_user.php", {{"userid", "ADI"}}, false);
    EXPECT_EQ(sessionSecret(), "a1b2c3");
    fetchJson("/inp_trans/set_desa.php", {}, true);
    postJson("/laporan/data.php", {}, true);
    const std::vector<Seen> seen = server_.seen();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].session, "");
    EXPECT_EQ(seen[1].session, "");
    EXPECT_EQ(seen[2].session, "a1b2c3");
    EXPECT_EQ(seen[3].session, "a1b2c3");
    // The secret travels only in the header, never in the query.
    EXPECT_FALSE(seen[2].target.find("a1b2c3") != std::string::npos); // never in the URL
}

// A refusal's own words end the message, so that the user reads why.
// The requests of a thread share one kept-alive connection, refusals included.
TEST_F(WebClientTest, RequestsOfAThreadReuseOneConnection) {
    // Raised so that the server does not close the connection after its default number of requests
    // while the 30 are sent.
    server_.server().set_keep_alive_max_count(1000);
    server_.answer("/a", R"({"ok":1})");
    server_.answer("/refused", R"({"error":"no"})", 409);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(httpGet(server_.base() + "/a"), R"({"ok":1})");
        EXPECT_EQ(httpPostForm(server_.base() + "/a", {{"i", QString::number(i)}}), R"({"ok":1})");
        // A 409 must not cost the connection either; the following requests still come from the
        // same client port.
        EXPECT_THROW(httpGet(server_.base() + "/refused"), WebError);
    }
    // One client port across all 30 requests means a single connection was used.
    std::set<int> ports;
    for (const Seen& s : server_.seen())
        ports.insert(s.port);
    EXPECT_EQ(server_.seen().size(), 30u);
    EXPECT_EQ(ports.size(), 1u);
}

TEST_F(WebClientTest, RefusalMessageIsTheServiceReason) {
    pointAt(server_.base());
    server_.answer("/inp_trans/post_mast.php",
                   R"({"error": "Transaksi 000124032700001 sedang disimpan oleh DEMO."})", 409);
    // The JSON 'error' field becomes the message, with URL and status after it.
    EXPECT_EQ(messageOf<WebError>([] { fetchJson("/inp_trans/post_mast.php", {}, true); }),
              QStringLiteral("Transaksi 000124032700001 sedang disimpan oleh DEMO. "
                             "(%1/inp_trans/post_mast.php: HTTP 409)")
                  .arg(server_.base()));
    // Without the service's words: what the status says.
    server_.answer("/inp_trans/del_mast.php", "", 403);
    // With an empty body, the status picks the general message.
    EXPECT_EQ(messageOf<WebError>([] { fetchJson("/inp_trans/del_mast.php", {}, true); }),
              QStringLiteral("Layanan web menolak permintaan. Hubungi pengelola sistem. "
                             "(%1/inp_trans/del_mast.php: HTTP 403)")
                  .arg(server_.base()));
}

TEST_F(WebClientTest, RedirectIsRefused) {
    pointAt(server_.base());
    // The client must not follow the redirect: the message starts with its own redirect text and
    // names the path that was asked for.
    server_.redirect("/login/lis_kantor.php", "/elsewhere.php");
    server_.answer("/elsewhere.php", "[]");
    const QString message =
        messageOf<WebError>([] { fetchJson("/login/lis_kantor.php", {}, false); });
    EXPECT_TRUE(message.contains("/login/lis_kantor.php")) << message.toStdString();
    EXPECT_TRUE(message.startsWith("Alamat layanan web dialihkan")) << message.toStdString();
    EXPECT_EQ(server_.seen().size(), 1u); // the target of the redirect was never asked
}

TEST_F(WebClientTest, UnreachableServerNamesTheUrl) {
    int closedPort = 0;
    {
        // A server started and stopped at once leaves a port on which nothing listens.
        LoopbackServer gone;
        closedPort = gone.port();
    }
    pointAt(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
    const QString message =
        messageOf<WebError>([] { fetchText("/login/lis_kantor.php", {}, false); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Layanan web tidak dapat dihubungi. Periksa "
                                                  "jaringan, lalu ulangi. "
                                                  "(http://127.0.0.1:%1/login/lis_kantor.php: ")
                                       .arg(closedPort)))
        << message.toStdString();
    // The transfer library's own error text is kept in the message.
    EXPECT_TRUE(message.contains("Failed to connect")) << message.toStdString();
    EXPECT_FALSE(message.contains("s3cret"));
}

TEST_F(WebClientTest, AnswerThatIsNotJsonNamesThePath) {
    pointAt(server_.base());
    server_.answer("/login/lis_kantor.php", "<b>Warning</b>: mysql_connect()");
    // A body that is not JSON raises AnswerError, whose message gives the path and the body
    // itself.
    EXPECT_EQ(messageOf<AnswerError>([] { fetchJson("/login/lis_kantor.php", {}, false); }),
              "the answer of /login/lis_kantor.php is not valid JSON: "
              "<b>Warning</b>: mysql_connect()");
}

TEST_F(WebClientTest, FormPostSendsTheFileKeysAsFields) {
    pointAt(server_.base());
    server_.answer("/laporan/data.php", R"([{"NOMPYD": "001"}])");
    const Answer answer = postJson("/laporan/data.php", {{"tgl", "01/02/2026"}}, true);
    EXPECT_EQ(answer.child(0).field("NOMPYD").text(), "001");
    EXPECT_EQ(answer.source(), "/laporan/data.php");

    const std::vector<Seen> seen = server_.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/laporan/data.php");
    EXPECT_EQ(seen[0].contentType, "application/x-www-form-urlencoded");
    // Form fields use formEncode, so '.', '@' and '/' are escaped, a blank becomes '+', and every
    // pair is followed by '&', the last one included. The server still decodes them to the ini
    // values.
    EXPECT_EQ(seen[0].body, "token=s3cret+token&email=admin%40koperasi%2Eid&"
                            "namadb=Cabang%2Fbogor+2026%2Efdb&tgl=01%2F02%2F2026&");
    EXPECT_EQ(seen[0].params.find("namadb")->second, "Cabang/bogor 2026.fdb");
    EXPECT_EQ(seen[0].params.find("email")->second, "admin@koperasi.id");
}

// Unlike percentEncode, only letters and digits stay, so even '-._~*' are escaped, and so are '+'
// and '%'. formBody puts '&' after every pair and gives nothing at all for no pairs.
TEST(FormEncoding, LettersAndDigitsStayABlankIsAPlus) {
    const struct {
        const char* value;
        const char* encoded;
    } cases[] = {
        {"", ""},
        {"Abc019", "Abc019"},
        {"a b", "a+b"},
        {"x&y=z/w", "x%26y%3Dz%2Fw"},
        {"-._~*+%", "%2D%2E%5F%7E%2A%2B%25"},
        {"\xc3\xa9", "%C3%A9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formEncode(QString::fromUtf8(c.value)), QString(c.encoded)) << c.value;
    EXPECT_EQ(formBody({{"token", "a b"}, {"email", ""}, {"namadb", "x&y"}}),
              QByteArray("token=a+b&email=&namadb=x%26y&"));
    EXPECT_EQ(formBody({}), QByteArray());
}

// Requests the server holds until a condition is met (or a long while passed: the test
// then fails on what it sees, rather than hangs), so that requests in flight at once are
// seen without timing anything.
class Gate {
  public:
    void open(const std::string& name) {
        std::lock_guard lock(mutex_);
        opened_.insert(name);
        changed_.notify_all();
    }
    // Waits until `name` was opened; false when it never was.
    bool wait(const std::string& name) {
        std::unique_lock lock(mutex_);
        // The ten-second limit turns a gate that never opens into a false result instead of a hung
        // test.
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return opened_.count(name) > 0; });
    }
    // Counts a request in; the most ever in at once.
    int enter() {
        std::lock_guard lock(mutex_);
        // most_ holds the highest number of requests inside at once; the return value counts this
        // request too.
        most_ = std::max(most_, ++inside_);
        return inside_;
    }
    void leave() {
        std::lock_guard lock(mutex_);
        --inside_;
    }
    int most() {
        std::lock_guard lock(mutex_);
        return most_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::string> opened_;
    int inside_ = 0, most_ = 0;
};

// One request per index, each with its own 'i', so the answers and targets can be matched back to
// it.
std::vector<QueryPairs> numbered(int count) {
    std::vector<QueryPairs> requests;
    for (int i = 0; i < count; ++i)
        requests.push_back({{"i", QString::number(i)}});
    return requests;
}

// The lines of a save go without waiting for each answer: kInFlight of them are at the
// server at once (the first ones are held there until that many arrived), the answers
// are handed over in the requests' order, over connections kept for the next batch.
TEST_F(WebClientTest, BatchKeepsAFewInFlightAndHandsAnswersOverInOrder) {
    pointAt(server_.base());
    server_.server().set_keep_alive_max_count(1000);
    Gate gate;
    server_.handle("/inp_trans/post_detl.php", [&](const httplib::Request& req,
                                                   httplib::Response& res) {
        // The request that brings the count to kInFlight opens the gate for all held requests. If
        // fewer ever arrive together, wait times out and the answer carries an extra 'x' field
        // that the callback rejects.
        if (gate.enter() >= kInFlight) gate.open("full");
        const bool full = gate.wait("full");
        gate.leave();
        res.set_content(R"({"NOURUT":)" + req.get_param_value("i") + (full ? "}" : R"(,"x":1})"),
                        "application/json");
    });
    std::vector<int> order;
    // Two batches run through the same client; the ports checked at the end show that the second
    // batch reuses the first one's connections.
    for (int batch = 0; batch < 2; ++batch)
        fetchJsonInOrder("/inp_trans/post_detl.php", numbered(10), true,
                         [&](size_t i, const Answer& answer) {
                             // Each answer is handed over with its index and must carry that
                             // index, so any reordering shows.
                             EXPECT_EQ(answer.field("NOURUT").number(), double(i));
                             EXPECT_FALSE(answer.has("x")) << "request " << i << " waited alone";
                             EXPECT_EQ(answer.source(), "/inp_trans/post_detl.php");
                             order.push_back(int(i));
                         });
    std::vector<int> expected;
    for (int batch = 0; batch < 2; ++batch)
        for (int i = 0; i < 10; ++i)
            expected.push_back(i);
    EXPECT_EQ(order, expected);
    // Exactly kInFlight requests were at the server at once, never more.
    EXPECT_EQ(gate.most(), kInFlight);
    const std::vector<Seen> seen = server_.seen();
    ASSERT_EQ(seen.size(), 20u);
    std::set<std::string> targets;
    std::set<int> ports;
    for (const Seen& s : seen) {
        targets.insert(s.target);
        ports.insert(s.port);
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(targets.count("/inp_trans/post_detl.php?token=s3cret%20token&email=admin%"
                                  "40koperasi.id&namadb=Cabang%2Fbogor%202026.fdb&i=" +
                                  std::to_string(i)))
            << i;
    EXPECT_LE(ports.size(), size_t(kInFlight)); // the second batch on the first's connections
}

// The first refusal in the requests' order ends the batch, even when a later one was
// refused first: its message is the one thrown, and no answer from it on is handed over.
TEST_F(WebClientTest, BatchEndsAtTheFirstRefusalInOrder) {
    pointAt(server_.base());
    Gate gate;
    server_.handle(
        "/inp_trans/post_detl.php", [&](const httplib::Request& req, httplib::Response& res) {
            const std::string i = req.get_param_value("i");
            // Request 2 is held until request 3's refusal has been sent, so the client sees the
            // later refusal first.
            if (i == "2") gate.wait("3 refused");
            res.status = i == "2" || i == "3" ? 400 : 200;
            res.set_content(res.status == 200 ? R"({"ok":1})"
                                              : R"({"error":"Baris )" + i + R"( salah"})",
                            "application/json");
            if (i == "3") gate.open("3 refused");
        });
    std::vector<size_t> answered;
    const QString message = messageOf<WebError>([&] {
        fetchJsonInOrder("/inp_trans/post_detl.php", numbered(40), true,
                         [&](size_t i, const Answer&) { answered.push_back(i); });
    });
    // The thrown message is request 2's, the first refusal in order, not that of request 3, which
    // arrived earlier.
    EXPECT_EQ(
        message,
        QStringLiteral("Baris 2 salah (%1/inp_trans/post_detl.php: HTTP 400)").arg(server_.base()));
    // Answers 0 and 1 came before the refusal; no answer after it is passed on, not even a
    // successful one.
    EXPECT_EQ(answered, (std::vector<size_t>{0, 1}));
}

// Once a refusal is known no further request is sent: the requests after the refused
// one are answered only once its refusal went out, so without the stop all 40 would go.
TEST_F(WebClientTest, BatchSendsNothingOnceARefusalIsKnown) {
    pointAt(server_.base());
    Gate gate;
    server_.handle("/inp_trans/post_detl.php",
                   [&](const httplib::Request& req, httplib::Response& res) {
                       const int i = std::stoi(req.get_param_value("i"));
                       // those after the refused one are answered once its refusal went out
                       if (i > 2) gate.wait("2 refused");
                       res.status = i == 2 ? 400 : 200;
                       res.set_content(i == 2 ? R"({"error":"Baris 2 salah"})" : R"({"ok":1})",
                                       "application/json");
                   });
    // once the refusal was written to its socket
    server_.server().set_logger([&](const httplib::Request& req, const httplib::Response&) {
        if (req.get_param_value("i") == "2") gate.open("2 refused");
    });
    std::vector<size_t> answered;
    EXPECT_THROW(fetchJsonInOrder("/inp_trans/post_detl.php", numbered(40), true,
                                  [&](size_t i, const Answer&) { answered.push_back(i); }),
                 WebError);
    EXPECT_EQ(answered, (std::vector<size_t>{0, 1}));
    std::set<int> sent;
    for (const Seen& s : server_.seen())
        sent.insert(std::stoi(s.params.find("i")->second));
    for (int i = 0; i <= 3; ++i)
        EXPECT_TRUE(sent.count(i)) << i;
    // those in flight when it came, and one or two libcurl handed over just before it
    EXPECT_LT(*sent.rbegin(), 2 + 2 * kInFlight);
}

TEST_F(WebClientTest, EditingHostsChangesTheServerOfTheNextRequest) {
    LoopbackServer other;
    // The two servers answer different dates: '2026-04-03' is read as day 46115 and the next day
    // as 46116.
    server_.answer("/login/set_tanggal.php", R"({"TGLSEK": "2026-04-03"})");
    other.answer("/login/set_tanggal.php", R"({"TGLSEK": "2026-04-04"})");
    pointAt(server_.base());
    EXPECT_EQ(fetchJson("/login/set_tanggal.php", {}, true).field("TGLSEK").date(), 46115);
    pointAt(other.base());
    // The second request goes to the new host, so hosts is read again for each request.
    EXPECT_EQ(fetchJson("/login/set_tanggal.php", {}, true).field("TGLSEK").date(), 46116);
    EXPECT_EQ(server_.seen().size(), 1u);
    EXPECT_EQ(other.seen().size(), 1u);
}

TEST_F(WebClientTest, MissingHostsNamesTheKey) {
    // Without a hosts key, both the fetch and the form post fail before sending anything, with a
    // message naming the key, the section and the ini path.
    writeIni("[serverjson]\nnotoken=t\n");
    // The unary plus turns each capture-less lambda into a function pointer, so both have one type
    // in the initializer list.
    for (auto call : {+[] { fetchText("/login/lis_kantor.php", {}, false); },
                      +[] { postJson("/laporan/data.php", {}, true); }}) {
        EXPECT_EQ(messageOf<WebError>(call),
                  QStringLiteral("Alamat layanan web belum diisi. Isi kunci hosts di bagian "
                                 "serverjson pada %1.")
                      .arg(iniPath()));
    }
    EXPECT_TRUE(server_.seen().empty());
}

} // namespace
