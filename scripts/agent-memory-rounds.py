#!/usr/bin/env python3
"""Rounds of concurrent clients against a server of the module's classes, and
the provider agent's RSS after each round.

    agent-memory-rounds.py PORT ROUNDS [PAUSE]

PORT: the HTTP port of an OpenPegasus server serving root/kestris (for
instance scripts/run-openpegasus.sh with CIMSERVER_PORT). Each round, 16
clients send 42 requests each (EnumerateInstances, EnumerateInstanceNames,
GetInstance, AssociatorNames, References and Associators of up to three
elements of each class below that has any); after the round and PAUSE
seconds (default 0) it prints the RSS and thread count of the module's
provider agent (the cimprovagt of SMI-S_Module that the server on PORT
started: not another server's, nor the agent of the server's own providers),
then the RSS after 5 s and 30 s of idle. A request answered with an error or
not at all counts as an error.
"""
import http.client
import os
import sys
import threading
import time
from xml.etree import ElementTree

CLIENTS = 16
PER_CLIENT = 42
CLASSES = ['VELDARO_StorageVolume', 'VELDARO_StoragePool', 'VELDARO_FCPort', 'VELDARO_DiskDrive',
           'VELDARO_StorageComputerSystem', 'VELDARO_StorageHardwareID', 'VELDARO_StorageExtent',
           'VELDARO_StorageConfigurationService']
NAMESPACE = '<LOCALNAMESPACEPATH><NAMESPACE NAME="root"/><NAMESPACE NAME="kestris"/></LOCALNAMESPACEPATH>'


def call(port, method, params):
    body = ('<?xml version="1.0" encoding="utf-8"?><CIM CIMVERSION="2.0" DTDVERSION="2.0">'
            '<MESSAGE ID="1" PROTOCOLVERSION="1.0"><SIMPLEREQ><IMETHODCALL NAME="%s">%s%s</IMETHODCALL>'
            '</SIMPLEREQ></MESSAGE></CIM>') % (method, NAMESPACE, params)
    c = http.client.HTTPConnection('127.0.0.1', port, timeout=300)
    try:
        c.request('POST', '/cimom', body.encode(),
                  {'Content-Type': 'application/xml; charset="utf-8"', 'CIMOperation': 'MethodCall',
                   'CIMMethod': method, 'CIMObject': 'root/kestris'})
        return c.getresponse().read().decode('utf-8', 'replace')
    finally:
        c.close()


def class_param(name):
    return '<IPARAMVALUE NAME="ClassName"><CLASSNAME NAME="%s"/></IPARAMVALUE>' % name


def instance_names(answer):
    """The INSTANCENAME elements an EnumerateInstanceNames answer returns, whole: an association's name holds the
    INSTANCENAME of each end inside it."""
    returned = ElementTree.fromstring(answer).find('.//IRETURNVALUE')
    return [] if returned is None else [ElementTree.tostring(n, encoding='unicode')
                                        for n in returned.findall('INSTANCENAME')]


def requests(port):
    work = []
    for name in CLASSES:
        found = instance_names(call(port, 'EnumerateInstanceNames', class_param(name)))[:3]
        if not found:
            continue
        work += [('EnumerateInstances', class_param(name)), ('EnumerateInstanceNames', class_param(name))]
        for path in found:
            object_name = '<IPARAMVALUE NAME="ObjectName">%s</IPARAMVALUE>' % path
            work += [('GetInstance', '<IPARAMVALUE NAME="InstanceName">%s</IPARAMVALUE>' % path),
                     ('AssociatorNames', object_name), ('References', object_name), ('Associators', object_name)]
    return work


MODULE = 'SMI-S_Module'


def listener(port):
    """The process listening on the TCP port: the server the rounds go to."""
    inodes = set()
    for table in ('/proc/net/tcp', '/proc/net/tcp6'):
        try:
            for line in open(table).read().splitlines()[1:]:
                fields = line.split()
                if fields[3] == '0A' and int(fields[1].rsplit(':', 1)[1], 16) == port:
                    inodes.add('socket:[%s]' % fields[9])
        except OSError:
            pass
    for pid in filter(str.isdigit, os.listdir('/proc')):
        try:
            if any(os.readlink('/proc/%s/fd/%s' % (pid, fd)) in inodes for fd in os.listdir('/proc/%s/fd' % pid)):
                return pid
        except OSError:
            pass
    sys.exit('no process of this user listens on port %d' % port)


def server_home(pid):
    """The server's home (PEGASUS_HOME): its agents are started from its bin/."""
    try:
        for entry in open('/proc/%s/environ' % pid, 'rb').read().split(b'\0'):
            if entry.startswith(b'PEGASUS_HOME='):
                return os.path.normpath(entry[len(b'PEGASUS_HOME='):].decode())
    except OSError:
        pass
    return os.readlink('/proc/%s/cwd' % pid)


def agent(port):
    """The provider agent of the module (its last argument names the module)
    of the server on the port (started from that server's home: the server
    detaches its agents, so they are not its children); other servers'
    agents, and the agents of the server's own providers, are not measured."""
    # The path as the server wrote it: bin/ is a link into the shared build.
    program = os.path.join(server_home(listener(port)), 'bin', 'cimprovagt').encode()
    for pid in filter(str.isdigit, os.listdir('/proc')):
        try:
            argv = open('/proc/%s/cmdline' % pid, 'rb').read().rstrip(b'\0').split(b'\0')
        except OSError:
            continue
        if len(argv) > 1 and os.path.normpath(argv[0]) == program and argv[-1] == MODULE.encode():
            return pid
    sys.exit('no provider agent (cimprovagt) of %s runs under the server on port %d' % (MODULE, port))


def figures(pid):
    rss = next(int(line.split()[1]) // 1024 for line in open('/proc/%s/status' % pid) if line.startswith('VmRSS'))
    return rss, len(os.listdir('/proc/%s/task' % pid))


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    port, rounds = int(sys.argv[1]), int(sys.argv[2])
    pause = float(sys.argv[3]) if len(sys.argv) == 4 else 0.0
    work = requests(port)
    if not work:
        sys.exit('no class of the module answered any instance name')
    errors = [0]
    lock = threading.Lock()

    def client(i):
        for k in range(PER_CLIENT):
            method, params = work[(i * PER_CLIENT + k) % len(work)]
            try:
                failed = '<ERROR' in call(port, method, params)
            except Exception:  # noqa: BLE001 - a request not answered is counted, whatever broke it
                failed = True
            if failed:
                with lock:
                    errors[0] += 1

    print('before round 1: RSS %d MB, %d threads' % figures(agent(port)), flush=True)
    rss = []
    for r in range(1, rounds + 1):
        began = time.time()
        clients = [threading.Thread(target=client, args=(i,)) for i in range(CLIENTS)]
        for t in clients:
            t.start()
        for t in clients:
            t.join()
        took = time.time() - began
        time.sleep(pause)
        mb, threads = figures(agent(port))
        rss.append(mb)
        print('round %d: %.1f s, RSS %d MB, %d threads, %d errors' % (r, took, mb, threads, errors[0]), flush=True)
    for waited, wait in ((5, 5), (30, 25)):
        time.sleep(wait)
        print('idle %d s: RSS %d MB' % (waited, figures(agent(port))[0]), flush=True)
    print('RSS by round (MB):', ', '.join(map(str, rss)))


if __name__ == '__main__':
    main()
