#!/usr/bin/env python3
"""The README's steps for deploying the module under OpenPegasus, walked as
written there: the commands of steps 3 to 6 are taken from README.md and run
with the example paths, address, login and port replaced by the test's own
(a simulated array, free ports, folders of its own); the builds (steps 1 and
2, the `cmake` lines) must be there already.

    readme_steps.py BUILD_DIR

Checks: the server comes up and serves the array; the log records land where
the README says; over an idle minute with the tracing the start command sets,
the server's console grows by little; the server and its provider agents
listen on the documented port and their local socket only; a shell that
sourced the third-party build's env.sh still runs credkeep; a second server
of the same build (scripts/run-openpegasus.sh) serves beside this one; the
stop command of step 5 ends the server. Exits 1 naming every failed check.
"""
import glob
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import textwrap
import time

SRC = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..', '..', '..'))
# Idle console growth allowed over a minute: the server's start messages
# fit many times; the module's polling trace (about 20 lines a second)
# does not.
IDLE_CONSOLE_BOUND = 16384
failures = []


def check(condition, what):
    print(('ok: ' if condition else 'FAILED: ') + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def fail(what):
    check(False, what)
    finish()


def cache():
    """The third-party cache, as scripts/third-party-cache.sh names it."""
    home = os.environ.get('HOME', '')
    return os.environ.get('SMIS_THIRD_PARTY_CACHE') or os.path.join(
        os.environ.get('XDG_CACHE_HOME') or os.path.join(home, '.cache'), 'smis-third-party')


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def readme_steps():
    text = open(os.path.join(SRC, 'README.md')).read()
    start = text.index('## Deploying under OpenPegasus')
    section = text[start:text.index('\n## ', start + 1)]
    steps = {}
    for m in re.finditer(r'^(\d+)\. (.*?)(?=^\d+\. |\Z)', section, re.M | re.S):
        steps[int(m.group(1))] = m.group(2)
    return steps


def blocks(step_text):
    return [textwrap.dedent(b) for b in re.findall(r'^ *```sh\n(.*?)^ *```', step_text, re.M | re.S)]


class Walk:
    def __init__(self, build):
        self.build = os.path.abspath(build)
        self.work = tempfile.mkdtemp(prefix='readme-steps-')
        self.install = os.path.join(self.work, 'kestris')
        self.home = os.path.join(self.work, 'kestris-pegasus')
        self.port = free_port()
        self.sim = None
        self.server = None
        self.console = os.path.join(self.work, 'console.out')

    def substitute(self, command):
        lines = [line for line in command.splitlines() if not line.startswith('cmake ')]
        command = '\n'.join(lines)
        module_dir = os.environ.get('SMIS_OPENPEGASUS_LIB_DIR')
        if module_dir:
            command = command.replace('$PWD/build/openpegasus/lib', module_dir)
        for old, new in (('/srv/kestris-pegasus', self.home), ('/srv/kestris', self.install),
                         ('StorageIP=192.0.2.10', 'StorageIP=%s,%d' % (self.address, self.array_port)),
                         ('192.0.2.10', self.address), ('<user>', 'admin'), ('<password>', 'admin'),
                         ('/usr/bin/plink', os.path.join(self.build, 'bin', 'arraysim-plink')),
                         ('build/default/bin/credkeep', os.path.join(self.build, 'bin', 'credkeep')),
                         ('127.0.0.1:5988', '127.0.0.1:%d' % self.port), ('httpPort=5988', 'httpPort=%d' % self.port)):
            command = command.replace(old, new)
        return command

    def run(self, command, what, timeout=300):
        command = self.substitute(command)
        print('$ ' + command.replace('\n', '\n$ '), flush=True)
        r = subprocess.run(['bash', '-euo', 'pipefail', '-c', command], cwd=SRC, capture_output=True, text=True,
                           timeout=timeout)
        check(r.returncode == 0, '%s (rc %d): %s%s' % (what, r.returncode, r.stdout[-2000:], r.stderr[-2000:]))
        return r.stdout

    def start_array(self):
        ready = os.path.join(self.work, 'arraysim.ready')
        self.sim = subprocess.Popen([os.path.join(self.build, 'bin', 'arraysim'), '--scenario', 'small',
                                     '--ready-file', ready], stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
        end = time.time() + 60
        while not (os.path.exists(ready) and os.path.getsize(ready) > 0):
            if time.time() > end or self.sim.poll() is not None:
                fail('the array simulator started')
            time.sleep(0.1)
        time.sleep(0.2)
        info = json.load(open(ready))
        self.address = info['arrays'][0]['address']
        self.array_port = info['arrays'][0]['port']
        self.cli = info['cli']

    def pegasus(self, *args, timeout=60):
        return subprocess.run(['bash', 'scripts/openpegasus.sh'] + list(args), cwd=SRC, capture_output=True,
                              text=True, timeout=timeout)

    def answers(self, port):
        try:
            return self.pegasus('cimcli', 'nc', '-n', 'interop', '-l', '127.0.0.1:%d' % port, timeout=30).returncode == 0
        except subprocess.TimeoutExpired:
            return False

    def processes(self, root):
        """root and every process below it."""
        parents = {}
        for pid in filter(str.isdigit, os.listdir('/proc')):
            try:
                ppid = next(int(l.split()[1]) for l in open('/proc/%s/status' % pid) if l.startswith('PPid:'))
                parents[int(pid)] = ppid
            except (OSError, StopIteration):
                pass
        found = {root}
        grew = True
        while grew:
            below = {p for p, pp in parents.items() if pp in found} - found
            grew = bool(below)
            found |= below
        return found

    def agent_of_home(self, pid):
        try:
            argv0 = open('/proc/%s/cmdline' % pid, 'rb').read().split(b'\0')[0].decode()
        except OSError:
            return False
        return os.path.normpath(argv0) == os.path.join(self.home, 'bin', 'cimprovagt')

    def listening(self, pids):
        """The TCP ports and local socket paths the processes listen on."""
        inodes = set()
        for pid in pids:
            try:
                for fd in os.listdir('/proc/%d/fd' % pid):
                    link = os.readlink('/proc/%d/fd/%s' % (pid, fd))
                    if link.startswith('socket:['):
                        inodes.add(link[8:-1])
            except OSError:
                pass
        tcp, local = set(), set()
        for table in ('/proc/net/tcp', '/proc/net/tcp6'):
            for line in open(table).read().splitlines()[1:]:
                f = line.split()
                if f[3] == '0A' and f[9] in inodes:
                    tcp.add(int(f[1].rsplit(':', 1)[1], 16))
        for line in open('/proc/net/unix').read().splitlines()[1:]:
            f = line.split()
            if len(f) >= 8 and f[6] in inodes and int(f[3], 16) & 0x10000:
                local.add(f[7])
        return tcp, local

    def walk(self):
        steps = readme_steps()
        check(all(n in steps for n in (3, 4, 5, 6)), 'the README has steps 3 to 6')
        self.start_array()

        # Steps 3 and 4: the server home, the module's install directory.
        for command in blocks(steps[3]):
            self.run(command, 'step 3')
        for command in blocks(steps[4]):
            self.run(command, 'step 4')
        # The simulated array's command line: its plink stand-in, copied
        # beside the file that names the simulator's socket.
        plink = os.path.join(self.install, 'bin', 'plink')
        os.remove(plink)
        shutil.copy(os.path.join(self.build, 'bin', 'arraysim-plink'), plink)
        with open(os.path.join(self.install, 'bin', 'arraysim-plink.socket'), 'w') as f:
            f.write(self.cli + '\n')
        listed = subprocess.run(['bash', '-c', '. "$1/env.sh" && SMIS_INSTALL_DIR="$2" "$3" -l', 'sh',
                                 cache(), self.install, os.path.join(self.build, 'bin', 'credkeep')],
                                capture_output=True, text=True)
        check(listed.returncode == 0 and self.address in listed.stdout,
              'credkeep lists the login in a shell that sourced env.sh (rc %d): %s%s'
              % (listed.returncode, listed.stdout, listed.stderr))

        # Step 5: the server in the foreground of its own shell.
        step5 = blocks(steps[5])
        check(len(step5) == 2, 'step 5 has the start command and the first request')
        start = self.substitute(step5[0])
        print('$ ' + start, flush=True)
        self.server = subprocess.Popen(['bash', '-c', start], cwd=SRC, stdout=open(self.console, 'w'),
                                       stderr=subprocess.STDOUT, start_new_session=True)
        end = time.time() + 120
        while not self.answers(self.port):
            if time.time() > end or self.server.poll() is not None:
                fail('the server came up: ' + open(self.console).read()[-3000:])
            time.sleep(0.5)
        check(True, 'the server answers on 127.0.0.1:%d' % self.port)
        self.run(step5[1], 'step 5, the first request')
        data = os.path.join(self.install, 'data')
        end = time.time() + 180
        while not all(os.path.exists(os.path.join(data, self.address + ext)) for ext in ('.cmf', '.ext')):
            if time.time() > end:
                fail('the array\'s first tables in %s within 180 s' % data)
            time.sleep(0.5)
        check(True, 'the module polled the array into %s' % data)

        # Step 6: the profile, the systems, the array's volumes.
        out = self.run('\n'.join(blocks(steps[6])), 'step 6')
        for expected in ('SNIA+Array+1.4.0', 'VELDARO_StorageComputerSystem', 'PG_ComputerSystem',
                         'VELDARO_StorageVolume'):
            check(expected in out, 'step 6 answers %s' % expected)
        check(self.address in out, 'step 6 names the array %s' % self.address)

        # The logs where the README says.
        log = os.path.join(self.install, 'log')
        check(os.path.exists(os.path.join(log, 'openpegasus.trc')), 'the server\'s records in log/openpegasus.trc')
        module_logs = glob.glob(os.path.join(log, 'openpegasus.trc.SMI-S_Module.*'))
        check(any(os.path.getsize(f) > 0 for f in module_logs),
              'the module\'s records in log/openpegasus.trc.SMI-S_Module.<user>: %s' % os.listdir(log))

        # Only the documented port and the home's local socket listen: the
        # server's, and its provider agents' (detached, started from the
        # home's bin/).
        agents = {int(p) for p in filter(str.isdigit, os.listdir('/proc'))
                  if self.agent_of_home(p)}
        check(len(agents) >= 2, 'the module\'s and the server\'s own provider agents run: %s' % sorted(agents))
        tcp, local = self.listening(self.processes(self.server.pid) | agents)
        check(tcp == {self.port}, 'the server listens on TCP port %d only: %s' % (self.port, sorted(tcp)))
        check(local <= {'run/cimxml.socket', os.path.join(self.home, 'run', 'cimxml.socket')},
              'its local socket is the home\'s run/cimxml.socket: %s' % sorted(local))

        # An idle minute with the tracing of the start command.
        before = os.path.getsize(self.console)
        time.sleep(60)
        grown = os.path.getsize(self.console) - before
        with open(self.console, 'rb') as f:
            f.seek(before)
            tail = f.read(2000).decode(errors='replace')
        check(grown <= IDLE_CONSOLE_BOUND, 'the console grew by %d bytes over an idle minute (at most %d)%s'
              % (grown, IDLE_CONSOLE_BOUND, ', beginning with:\n' + tail if grown > IDLE_CONSOLE_BOUND else ''))

        self.second_server()

        # Stopped as step 5 says.
        stop = re.search(r'`(bash scripts/openpegasus\.sh --home /srv/kestris-pegasus cimserver -s)`', steps[5])
        if check(stop is not None, 'step 5 says how to stop the server'):
            self.run(stop.group(1), 'the stop command', timeout=120)
            try:
                self.server.wait(timeout=60)
                check(True, 'the server ended')
            except subprocess.TimeoutExpired:
                check(False, 'the server ended within 60 s of the stop command')

    def second_server(self):
        """scripts/run-openpegasus.sh serves its own array beside this server."""
        port = free_port()
        env = dict(os.environ, CIMSERVER_PORT=str(port), SMIS_PRESET=os.path.basename(self.build))
        out = os.path.join(self.work, 'run-openpegasus.out')
        script = subprocess.Popen(['bash', 'scripts/run-openpegasus.sh'], cwd=SRC, env=env, stdout=open(out, 'w'),
                                  stderr=subprocess.STDOUT, start_new_session=True)
        end = time.time() + 900
        while 'Press Ctrl-C' not in open(out).read():
            if time.time() > end or script.poll() is not None:
                script.poll() is None and os.killpg(script.pid, signal.SIGKILL)
                check(False, 'scripts/run-openpegasus.sh serves beside the README\'s server: '
                      + open(out).read()[-3000:])
                return
            time.sleep(1)
        for p, what in ((self.port, 'the README\'s server'), (port, 'the run script\'s server')):
            r = self.pegasus('cimcli', 'ni', 'VELDARO_StorageComputerSystem', '-n', 'root/kestris', '-l',
                             '127.0.0.1:%d' % p)
            check(r.returncode == 0 and 'VELDARO_StorageComputerSystem' in r.stdout,
                  '%s serves its array while the other runs: %s%s' % (what, r.stdout[-500:], r.stderr[-500:]))
        os.kill(script.pid, signal.SIGINT)
        try:
            script.wait(timeout=120)
            check('stopped' in open(out).read(), 'the run script stopped on Ctrl-C')
        except subprocess.TimeoutExpired:
            os.killpg(script.pid, signal.SIGKILL)
            check(False, 'the run script stopped within 120 s of Ctrl-C')

    def close(self):
        if self.server and self.server.poll() is None:
            os.killpg(self.server.pid, signal.SIGKILL)
            self.server.wait()
        if self.sim and self.sim.poll() is None:
            self.sim.terminate()
            self.sim.wait()
        shutil.rmtree(self.work, ignore_errors=True)


walk = None


def finish():
    if walk:
        walk.close()
    if failures:
        print('%d check(s) failed:\n  %s' % (len(failures), '\n  '.join(f[:300] for f in failures)))
        sys.exit(1)
    print('the README\'s steps hold')
    sys.exit(0)


def main():
    global walk
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    missing = [p for p in (os.path.join(cache(), 'stamp'), os.path.join(SRC, 'build', 'openpegasus', 'mof',
                                                                             'arrayprov-classes.mof'),
                           os.path.join(sys.argv[1], 'bin', 'arraysim'), os.path.join(sys.argv[1], 'bin', 'credkeep'))
               if not os.path.exists(p)]
    if missing:
        print('FAILED: missing %s: build the third-party cache (scripts/third-party.sh), the openpegasus preset '
              'and this build first (README, steps 1 and 2)' % ', '.join(missing))
        sys.exit(1)
    if os.geteuid() != 0:
        print('FAILED: step 4 stores the login with credkeep, which runs only for the superuser')
        sys.exit(1)
    walk = Walk(sys.argv[1])
    try:
        walk.walk()
    except Exception as e:  # noqa: BLE001 - any fault of the walk is a failed check
        import traceback
        traceback.print_exc()
        check(False, 'the walk ended with %r' % e)
    finish()


if __name__ == '__main__':
    main()
