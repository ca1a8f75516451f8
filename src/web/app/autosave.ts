// SPDX-License-Identifier: GPL-3.0-or-later
// Autosave in the browser's storage. While the circuit or the program holds
// unsaved work, both are copied to this page's recovery copy a moment after
// each change (and at once when the tab is hidden or closed); a copy with
// nothing unsaved in it is removed. At the next load the work of a page that
// is gone (a closed tab, a crash, a reload) is offered back.
//
// Each page keeps its own copy, named by an id of its own, and holds a lock of
// that name while it lives: a copy whose lock nobody holds belongs to a page
// that is gone, so a second tab never offers the first one's live work.
import { ApplicationTitle, ask, tell } from './dialog';
import { fromBase64, toBase64, type DocumentHost, type Work } from './document';

const prefix = 'vevuza.autosave.';
const lockPrefix = 'vevuza.page.';
const delayMs = 1000;

interface StoredCopy {
    circuit: string;
    program: string;
    file: string;
    savedAt: number;
}

interface Leftover {
    key: string;
    work: Work;
    savedAt: number;
}

function pad(n: number): string {
    return String(n).padStart(2, '0');
}

// As the desktop writes the time in its question: yyyy-MM-dd HH:mm:ss, local.
export function formatSavedAt(ms: number): string {
    const d = new Date(ms);
    return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} ${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())}`;
}

export function restoreQuestion(savedAt: number, work: Work): string {
    const name = work.file || '未命名电路';
    const what = work.program.trim() === '' ? `电路（${name}）` : `电路（${name}）和程序`;
    return `上次没有正常退出。\n找到 ${formatSavedAt(savedAt)} 自动保存的${what}。\n是否恢复？`;
}

const unavailableText = '浏览器的存储空间已满或不能使用，自动保存没有进行。\n页面照常工作，请记得保存文件。';

export class Autosave {
    private readonly key: string;
    private timer = 0;
    private toldUnavailable = false;
    // Set while a question is open, so a half-answered restore writes nothing.
    private paused = false;

    constructor(
        private readonly host: DocumentHost,
        private readonly storage: () => Storage = () => window.localStorage,
    ) {
        const id = typeof crypto.randomUUID === 'function' ? crypto.randomUUID() : `${Date.now()}-${Math.random()}`;
        this.key = prefix + id;
        // Held until the page goes; the callback's promise never settles.
        void navigator.locks?.request(lockPrefix + id, () => new Promise<void>(() => {})).catch(() => {});
        host.onWorkChanged = () => this.schedule();
        const flush = () => this.flush();
        window.addEventListener('pagehide', flush);
        document.addEventListener('visibilitychange', () => {
            if (document.visibilityState === 'hidden') flush();
        });
    }

    private schedule(): void {
        if (this.paused) return;
        window.clearTimeout(this.timer);
        this.timer = window.setTimeout(() => this.flush(), delayMs);
    }

    // Writes the copy now when work is unsaved, else removes it.
    flush(): void {
        window.clearTimeout(this.timer);
        this.timer = 0;
        if (this.paused) return;
        const work = this.host.work();
        try {
            const storage = this.storage();
            if (!work.modified) {
                storage.removeItem(this.key);
                return;
            }
            const copy: StoredCopy = { circuit: toBase64(work.circuit), program: work.program, file: work.file, savedAt: Date.now() };
            storage.setItem(this.key, JSON.stringify(copy));
        } catch {
            // Tried again at the next change; the page's own work is untouched.
            this.unavailable();
        }
    }

    private unavailable(): void {
        if (this.toldUnavailable) return;
        this.toldUnavailable = true;
        showNote(unavailableText);
    }

    // Copies of pages that are gone, newest first; unreadable ones are
    // counted in `damaged` and removed.
    private async leftovers(): Promise<{ found: Leftover[]; damaged: number }> {
        const storage = this.storage();
        let live = new Set<string>();
        try {
            const held = (await navigator.locks?.query())?.held ?? [];
            live = new Set(held.map((l) => (l.name ?? '').slice(lockPrefix.length)));
        } catch {
            // Without locks every copy counts as left over.
        }
        const found: Leftover[] = [];
        let damaged = 0;
        for (let i = 0; i < storage.length; ++i) {
            const key = storage.key(i);
            if (!key?.startsWith(prefix) || key === this.key || live.has(key.slice(prefix.length))) continue;
            const copy = parseCopy(storage.getItem(key));
            if (copy) found.push({ key, work: copy.work, savedAt: copy.savedAt });
            else {
                ++damaged;
                found.push({ key, work: { circuit: new Uint8Array(), program: '', file: '' }, savedAt: -1 });
            }
        }
        for (const bad of found.filter((f) => f.savedAt < 0)) storage.removeItem(bad.key);
        return { found: found.filter((f) => f.savedAt >= 0).sort((a, b) => b.savedAt - a.savedAt), damaged };
    }

    // Offers the newest copy a gone page left; older ones stay for a later
    // load, one question at a time. True when it was restored.
    async offerRecovery(): Promise<boolean> {
        let scan: { found: Leftover[]; damaged: number };
        try {
            scan = await this.leftovers();
        } catch {
            this.unavailable();
            return false;
        }
        if (scan.damaged > 0) await tell('自动保存的恢复文件已损坏，无法恢复。');
        const newest = scan.found[0];
        if (!newest) return false;
        this.paused = true;
        let restored = false;
        try {
            const answer = await ask(ApplicationTitle, restoreQuestion(newest.savedAt, newest.work), ['是', '否'], '否', '是');
            if (answer === '是') {
                const error = this.host.restoreWork(newest.work, false);
                if (error) await tell(`自动保存的恢复文件已损坏，无法恢复：\n${error}`);
                restored = !error;
            }
        } finally {
            this.paused = false;
        }
        // This page's copy first, so no moment holds no copy at all.
        if (restored) this.flush();
        try {
            this.storage().removeItem(newest.key);
        } catch {
            this.unavailable();
        }
        return restored;
    }
}

function parseCopy(text: string | null): { work: Work; savedAt: number } | null {
    try {
        const copy = JSON.parse(text ?? '') as Partial<StoredCopy>;
        const circuit = typeof copy.circuit === 'string' ? fromBase64(copy.circuit) : null;
        if (!circuit || typeof copy.program !== 'string' || typeof copy.savedAt !== 'number') return null;
        return { work: { circuit, program: copy.program, file: typeof copy.file === 'string' ? copy.file : '' }, savedAt: copy.savedAt };
    } catch {
        return null;
    }
}

// A line at the foot of the page that stays until closed: it tells without
// taking the keyboard from the student's work.
export function showNote(text: string): void {
    const note = document.createElement('div');
    note.className = 'page-note';
    note.setAttribute('role', 'status');
    const body = document.createElement('span');
    body.textContent = text;
    const close = document.createElement('button');
    close.type = 'button';
    close.textContent = '确定';
    close.addEventListener('click', () => note.remove());
    note.append(body, close);
    document.body.append(note);
}
