// The request log: lines written at once and lines posted from threads that must not
// wait on the disk both reach the file whole, each with its local time stamp.
#include <string>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/log.h"

namespace {

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ServiceLog, WrittenAndPostedLinesArriveWhole) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/service.log";
    {
        service::Log log(path);
        log.write("written at once");
        EXPECT_TRUE(contents(path).contains("written at once")); // before write() returned
        log.post("posted alone");
        for (int i = 0; i < 100 && !contents(path).contains("posted alone"); ++i)
            std::this_thread::sleep_for(service::Log::kPostDelay);
        EXPECT_TRUE(contents(path).contains("posted alone")); // without waiting for the end

        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&log, t] {
                for (int i = 0; i < 500; ++i) {
                    const QString line = QString("thread %1 line %2 %3")
                                             .arg(t)
                                             .arg(i)
                                             .arg(QString(40, QChar('a' + t)));
                    if (i % 5 == 0)
                        log.write(line);
                    else
                        log.post(line);
                }
            });
        for (auto& t : threads)
            t.join();
    } // the end writes what was still waiting

    const QList<QByteArray> lines = contents(path).split('\n');
    ASSERT_EQ(lines.size(), 2 + 4 * 500 + 1); // and the empty rest after the last newline
    const QRegularExpression shape(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} (written at once|posted alone|"
        "thread (\\d) line \\d+ ([a-d]{40}))$"));
    int perThread[4] = {};
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const auto m = shape.match(QString::fromUtf8(lines[i]));
        ASSERT_TRUE(m.hasMatch()) << lines[i].constData();
        if (m.captured(2).isEmpty()) continue;
        const int t = m.captured(2).toInt();
        EXPECT_EQ(m.captured(3), QString(40, QChar('a' + t))); // no line mixed with another
        ++perThread[t];
    }
    for (int n : perThread)
        EXPECT_EQ(n, 500);
}

// A value with line breaks (a decoded path, a message) cannot forge a line of its own.
TEST(ServiceLog, LineBreaksStayInTheirLine) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/service.log";
    const QStringList values{"a\nb", "a\r\nb", "a\rb", "a\n\n2026-01-01T00:00:00.000 forged"};
    {
        service::Log log(path);
        for (const QString& value : values) {
            log.write("written " + value);
            log.post("posted " + value);
        }
    }
    const QList<QByteArray> lines = contents(path).split('\n');
    ASSERT_EQ(lines.size(), 2 * values.size() + 1);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_FALSE(lines[i].contains('\r')) << lines[i].constData();
        EXPECT_TRUE(lines[i].contains("written a") || lines[i].contains("posted a"))
            << lines[i].constData();
    }
}

// A log on a pipe (standard error under a service manager): the posted batches are
// larger than the pipe takes at once, and still no line is torn by another thread's.
TEST(ServiceLog, LinesThroughAPipeArriveWhole) {
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/log.fifo").toStdString();
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::string got;
    std::thread reader([&] {
        const int fd = ::open(path.c_str(), O_RDONLY);
        char buffer[1024];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
            got.append(buffer, size_t(n));
            ::usleep(50); // a slow reader: the pipe fills up
        }
        ::close(fd);
    });
    {
        service::Log log(QString::fromStdString(path));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&log, t] {
                for (int i = 0; i < 2000; ++i) {
                    const QString line = QString("line %1").arg(QString(100, QChar('a' + t)));
                    if (t == 0)
                        log.write(line);
                    else
                        log.post(line);
                }
            });
        for (auto& t : threads)
            t.join();
    }
    reader.join();
    const QList<QByteArray> lines = QByteArray::fromStdString(got).split('\n');
    ASSERT_EQ(lines.size(), 4 * 2000 + 1);
    const QRegularExpression shape(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} line (a{100}|b{100}|c{100}|d{100})$"));
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        ASSERT_TRUE(shape.match(QString::fromUtf8(lines[i])).hasMatch()) << lines[i].constData();
}

// logrotate renames the file and sends SIGHUP: the lines written and posted after the
// log is opened again go to a new file by the old name, none to the renamed one.
TEST(ServiceLog, OpenedAgainAfterARename) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/service.log";
    {
        service::Log log(path);
        log.write("before the rename");
        ASSERT_TRUE(QFile::rename(path, path + ".1"));
        log.write("after the rename, before opening again"); // still the renamed file
        ASSERT_TRUE(log.reopen());
        log.write("written after opening again");
        log.post("posted after opening again");
        // A file that cannot be opened again: the lines stay where they went.
        ASSERT_TRUE(QFile::rename(path, path + ".2"));
        ASSERT_TRUE(QDir(dir.path()).mkdir("service.log"));
        EXPECT_FALSE(log.reopen());
        log.write("kept in the file open");
    }
    const QByteArray renamed = contents(path + ".1"), current = contents(path + ".2");
    EXPECT_TRUE(renamed.contains("before the rename"));
    EXPECT_TRUE(renamed.contains("after the rename, before opening again"));
    EXPECT_FALSE(renamed.contains("after opening again"));
    EXPECT_TRUE(current.contains("written after opening again"));
    EXPECT_TRUE(current.contains("posted after opening again"));
    EXPECT_TRUE(current.contains("kept in the file open"));
    EXPECT_FALSE(current.contains("before the rename"));
}

// Without logrotate: a cap on the file's size keeps the log at most two files of about
// the cap, the newest lines in the file by its name; no line is torn between them.
TEST(ServiceLog, ACappedFileStartsAnew) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/service.log";
    constexpr qint64 kCap = 4000;
    {
        service::Log log(path, kCap);
        // lines written one by one, then posted ones (written in batches larger than the
        // room left), each kind in its order
        for (int i = 0; i < 300; ++i) {
            const QString line =
                QString("line %1 %2").arg(i, 3, 10, QChar('0')).arg(QString(40, 'x'));
            if (i < 150)
                log.write(line);
            else
                log.post(line);
        }
    }
    const QByteArray older = contents(path + ".1"), newest = contents(path);
    EXPECT_LE(older.size(), kCap);
    EXPECT_LE(newest.size(), kCap);
    EXPECT_GT(older.size(), kCap / 2);
    EXPECT_TRUE(newest.contains("line 299 "));
    EXPECT_FALSE(QFile::exists(path + ".2"));
    // Whole lines only, running on from the older file to the newest.
    std::vector<int> numbers;
    for (const QByteArray* text : {&older, &newest})
        for (const QByteArray& line : text->split('\n')) {
            if (line.isEmpty()) continue;
            const auto m =
                QRegularExpression("^\\S+ line (\\d{3}) x{40}$").match(QString::fromUtf8(line));
            ASSERT_TRUE(m.hasMatch()) << line.constData();
            numbers.push_back(m.captured(1).toInt());
        }
    ASSERT_FALSE(numbers.empty());
    for (size_t i = 1; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], numbers[i - 1] + 1);
    EXPECT_EQ(numbers.back(), 299);
}

} // namespace
