// SPDX-License-Identifier: GPL-3.0-or-later
// Share links: the circuit and its program carried in the link's fragment,
// which the browser never sends to the server. The fragment is
//   #share=<base64url of deflate-raw of: 1, the circuit's length (4 bytes,
//   little-endian), the circuit's bytes, the program as UTF-8>
import { ApplicationTitle, ask, tell } from './dialog';
import { fromBase64, toBase64, type DocumentHost, type Work } from './document';

const key = 'share=';
const format = 1;
// A link is typed or pasted by people: anything larger than a lesson's work
// is refused rather than unpacked without end.
const maxUnpacked = 8 * 1024 * 1024;

const damagedText = '这个分享链接已损坏，无法打开。';

async function pipe(bytes: Uint8Array, stream: CompressionStream | DecompressionStream, limit: number): Promise<Uint8Array> {
    const reader = new Blob([bytes as Uint8Array<ArrayBuffer>]).stream().pipeThrough(stream).getReader();
    const chunks: Uint8Array[] = [];
    let total = 0;
    for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        total += value.length;
        if (total > limit) {
            await reader.cancel();
            throw new Error('too large');
        }
        chunks.push(value);
    }
    const out = new Uint8Array(total);
    let at = 0;
    for (const c of chunks) {
        out.set(c, at);
        at += c.length;
    }
    return out;
}

export async function encodeShare(work: Pick<Work, 'circuit' | 'program'>): Promise<string> {
    const program = new TextEncoder().encode(work.program);
    const plain = new Uint8Array(5 + work.circuit.length + program.length);
    plain[0] = format;
    new DataView(plain.buffer).setUint32(1, work.circuit.length, true);
    plain.set(work.circuit, 5);
    plain.set(program, 5 + work.circuit.length);
    return key + toBase64(await pipe(plain, new CompressionStream('deflate-raw'), Infinity), true);
}

// The work a fragment carries; null when it carries none (not a share link);
// a string saying why when it is damaged.
export async function decodeShare(fragment: string): Promise<Pick<Work, 'circuit' | 'program'> | string | null> {
    const text = fragment.replace(/^#/, '');
    if (!text.startsWith(key)) return null;
    const packed = fromBase64(text.slice(key.length));
    if (!packed || packed.length === 0) return damagedText;
    let plain: Uint8Array;
    try {
        plain = await pipe(packed, new DecompressionStream('deflate-raw'), maxUnpacked);
    } catch {
        return damagedText;
    }
    if (plain.length < 5 || plain[0] !== format) return damagedText;
    const length = new DataView(plain.buffer).getUint32(1, true);
    if (5 + length > plain.length) return damagedText;
    let program: string;
    try {
        program = new TextDecoder('utf-8', { fatal: true }).decode(plain.subarray(5 + length));
    } catch {
        return damagedText;
    }
    return { circuit: plain.slice(5, 5 + length), program };
}

export function shareLink(fragment: string, page: Location = window.location): string {
    return `${page.origin === 'null' ? page.href.replace(/#.*$/, '') : page.origin + page.pathname + page.search}#${fragment}`;
}

// Opens the link's work, asking about unsaved work first; a damaged link is
// told and changes nothing. The fragment is taken off the address afterwards,
// so a reload offers the autosave's copy rather than the link's original.
export async function openShared(host: DocumentHost, fragment: string): Promise<boolean> {
    const decoded = await decodeShare(fragment);
    if (decoded === null) return false;
    const forget = () => history.replaceState(null, '', window.location.href.replace(/#.*$/, ''));
    if (typeof decoded === 'string') {
        await tell(decoded);
        return false;
    }
    if (!(await host.askToSave())) return false;
    const error = host.restoreWork({ ...decoded, file: '' }, true);
    if (error) {
        await tell(`${damagedText}\n${error}`);
        return false;
    }
    forget();
    return true;
}

// The 分享 button: the link is copied and shown, for pasting where the
// browser may not write the clipboard.
export async function shareWork(host: DocumentHost): Promise<string> {
    const link = shareLink(await encodeShare(host.work()));
    let copied = false;
    try {
        await navigator.clipboard.writeText(link);
        copied = true;
    } catch {
        // Shown below for copying by hand.
    }
    await ask(ApplicationTitle, `${copied ? '分享链接已复制到剪贴板' : '请复制下面的分享链接'}：\n${link}`, ['确定'], '确定');
    return link;
}

// A link opened at load, and one pasted into this tab's address bar later.
export async function followShareLinks(host: DocumentHost): Promise<void> {
    window.addEventListener('hashchange', () => void openShared(host, window.location.hash));
    await openShared(host, window.location.hash);
}
