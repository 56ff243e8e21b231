"""What the daemon benchmarks share: re-running the script inside the sandbox,
a sink for the daemons' system log, and the processor time and wake-ups of
a daemon left idle."""
import argparse
import collections
import os
import socket
import subprocess
import sys
import threading
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

IdleFigures = collections.namedtuple("IdleFigures", "elapsed cpu_ms user_system_ms tick_ms threads")


def rerun_in_sandbox(script, args):
    """Outside the sandbox, replaces this process with script run inside it
    with args; inside, returns."""
    if os.environ.get("ORVANI_SANDBOX"):
        return
    run = os.path.join(SOURCE, "tools/sandbox/run")
    os.execv(run, [run, "--", sys.executable, os.path.abspath(script)] + list(args))


def drain_system_log():
    """Binds /dev/log and reads it away, as the console's logger would: a
    daemon whose log has no reader would block or lose its lines."""
    log = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
    if os.path.exists("/dev/log"):
        os.unlink("/dev/log")
    log.bind("/dev/log")
    threading.Thread(target=lambda: [log.recv(8192) for _ in iter(int, 1)], daemon=True).start()
    return log


def thread_sample(pid):
    """Each thread's name, context switches (voluntary and not) and on-CPU
    nanoseconds from the scheduler, by thread id."""
    out = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        base = "/proc/%d/task/%s/" % (pid, tid)
        name = open(base + "comm").read().strip()
        switches = sum(int(line.split()[1]) for line in open(base + "status")
                       if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")))
        cpu = int(open(base + "schedstat").read().split()[0])
        out[tid] = (name, switches, cpu)
    return out


def user_system_ticks(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def measure_idle(argv, seconds, settle=2.0, **popen):
    """Starts the daemon, lets it settle (start-up and its first passes),
    then measures it idle for seconds and ends it. The threads come as
    (id, name, wake-ups) in the order the daemon started them."""
    daemon = subprocess.Popen(argv, **popen)
    time.sleep(settle)
    if daemon.poll() is not None:
        sys.exit("%s ended at start" % os.path.basename(argv[0]))
    ticks0, before = user_system_ticks(daemon.pid), thread_sample(daemon.pid)
    start = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    ticks1, after = user_system_ticks(daemon.pid), thread_sample(daemon.pid)
    daemon.terminate()
    daemon.wait()
    hz = os.sysconf("SC_CLK_TCK")
    cpu_ms = sum(cpu - before.get(tid, (name, 0, 0))[2] for tid, (name, _, cpu) in after.items()) / 1e6
    threads = [(tid, name, switches - before.get(tid, (name, 0, 0))[1])
               for tid, (name, switches, _) in sorted(after.items(), key=lambda item: int(item[0]))]
    return IdleFigures(elapsed, cpu_ms, (ticks1 - ticks0) * 1000 // hz, 1000 // hz, threads)


def print_cpu(figures):
    print("  cpu time      %.2f ms (%.4f %% of one core)" % (figures.cpu_ms, figures.cpu_ms / (figures.elapsed * 10.0)))
    print("  user+system   %d ms (clock ticks of %d ms)" % (figures.user_system_ms, figures.tick_ms))


def idle_benchmark_main(script, measure):
    """The command line of an idle benchmark: --build DIR and --seconds N;
    re-runs the script inside the sandbox, then measure(build, seconds)."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(SOURCE, "build"))
    parser.add_argument("--seconds", type=float, default=30.0)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    rerun_in_sandbox(script, ["--build", build, "--seconds", str(args.seconds)])
    measure(build, args.seconds)
