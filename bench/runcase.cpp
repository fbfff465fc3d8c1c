// Runs one program in a folder with its standard input and output redirected
// to files, and prints its wall time, its peak resident memory and its exit
// status on one line: "<seconds> <kilobytes> <status>".
//
// usage: runcase FOLDER INPUT OUTPUT PROGRAM [ARGUMENT...]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: runcase FOLDER INPUT OUTPUT PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    if (chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 2;
    }
    // The standard input and output are opened before the clock starts:
    // emptying the output of the run before (a transcript of over a megabyte
    // for the largest case) is the harness's work, not the program's.
    const int input = open(argv[2], O_RDONLY);
    const int output = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (input < 0 || output < 0) {
        std::perror(input < 0 ? argv[2] : argv[3]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 2;
    }
    if (child == 0) {
        if (dup2(input, 0) < 0 || dup2(output, 1) < 0) _exit(127);
        close(input);
        close(output);
        execv(argv[4], argv + 4);
        _exit(127);
    }
    close(input);
    close(output);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) < 0) {
        std::perror("wait4");
        return 2;
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("%.5f %ld %d\n", wall.count(), usage.ru_maxrss, code);
    return 0;
}
