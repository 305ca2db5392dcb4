// The data set's lock between processes: a holder refuses the others at once
// with its name and pid, a reader's shared lock lets other readers in, and a
// lock file left by a holder that was killed is taken over.
#include "integrity_fixture.h"

#include "db/check.h"
#include "db/rebuild.h"
#include "db/store.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace integrity_test;

// A child process that takes the lock as `program` and waits to be killed.
pid_t holder(const char* program, bool shared) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        if (store_lock("golf.par", program, shared) != 0) _exit(3);
        if (write(ready[1], "l", 1) != 1) _exit(4);
        for (;;) pause();
    }
    close(ready[1]);
    char c = 0;
    const bool locked = read(ready[0], &c, 1) == 1;
    close(ready[0]);
    return locked ? pid : -1;
}

void end(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

TEST(StoreLock, AHolderRefusesTheOthersNamingItselfUntilItIsGone) {
    TempDir dir;
    write_data_set(population(20));
    const pid_t pid = holder("fairquill", false);
    ASSERT_GT(pid, 0);
    const std::string words = "the league is in use by fairquill (pid " + std::to_string(pid) + ")";
    EXPECT_EQ(store_open("golf.par"), kStoreInUse);
    EXPECT_EQ(store_error_text(kStoreInUse), words);
    EXPECT_FALSE(store_is_open());
    std::vector<std::string> problems, log, errors;
    EXPECT_EQ(db::check_data_set("golf.par", &problems), kStoreInUse);
    EXPECT_NE(joined(problems).find(words), std::string::npos) << joined(problems);
    EXPECT_EQ(db::rebuild_data_set("golf.par", &log, &errors), 2);
    EXPECT_NE(joined(errors).find(words), std::string::npos) << joined(errors);
    end(pid); // killed: the file stays, without its lock
    EXPECT_TRUE(std::filesystem::exists("golf.lck"));
    ASSERT_EQ(store_open("golf.par"), 0) << "the lock of a killed holder is taken over";
    ASSERT_EQ(store_close(), 0);
    EXPECT_FALSE(std::filesystem::exists("golf.lck")) << "the last holder takes the file away";
}

TEST(StoreLock, ReadersShareTheLockAndKeepAWriterOut) {
    TempDir dir;
    write_data_set(population(20));
    const pid_t reader = holder("fairquill-data", true);
    ASSERT_GT(reader, 0);
    std::vector<std::string> problems;
    EXPECT_EQ(db::check_data_set("golf.par", &problems), 0) << "a second reader comes in";
    EXPECT_TRUE(problems.empty()) << joined(problems);
    EXPECT_EQ(store_open("golf.par"), kStoreInUse) << "a writer does not";
    EXPECT_NE(std::string(store_error_text(kStoreInUse)).find("fairquill-data (pid " + std::to_string(reader)),
              std::string::npos);
    end(reader);
    ASSERT_EQ(store_open("golf.par"), 0);
    ASSERT_EQ(store_close(), 0);
}

} // namespace
