// SPDX-License-Identifier: GPL-3.0-or-later
// What the page's file features (drops, examples, autosave, share links) ask
// of the page: its questions about unsaved work and the ways work comes in.

// The circuit and the program as a recovery copy or a link carries them.
export interface Work {
    circuit: Uint8Array;
    program: string;
    // The circuit file's name, "" for an untitled circuit.
    file: string;
}

export interface DocumentHost {
    // The question 新建 and 打开 ask while something would be lost; false when
    // the student cancels.
    askToSave(): Promise<boolean>;
    // The same for the program alone.
    askToSaveProgram(): Promise<boolean>;
    // Replaces the circuit and empties the program; refused bytes are told
    // and change nothing.
    openCircuit(bytes: Uint8Array, name: string): Promise<boolean>;
    openProgram(text: string, name: string): void;
    // The work now, and whether any of it is unsaved.
    work(): Work & { modified: boolean };
    // Puts back work from a copy or a link, as unsaved work unless `saved`;
    // "" when it loaded, else why not (and nothing changed).
    restoreWork(work: Work, saved: boolean): string;
    // Called after each change to the circuit or the program.
    onWorkChanged: () => void;
}

// A program file is UTF-8 when it reads as UTF-8, else GB18030 as older
// editors on Chinese systems write it.
export function decodeProgram(bytes: Uint8Array): string {
    try {
        return new TextDecoder('utf-8', { fatal: true, ignoreBOM: false }).decode(bytes);
    } catch {
        return new TextDecoder('gb18030').decode(bytes);
    }
}

// Bytes as text for the browser's storage and for links: base64, or its URL
// form (no padding, - and _) when `url`.
export function toBase64(bytes: Uint8Array, url = false): string {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    const text = btoa(binary);
    return url ? text.replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '') : text;
}

// null when the text is not base64 (either form).
export function fromBase64(text: string): Uint8Array | null {
    if (!/^[A-Za-z0-9+/_-]*={0,2}$/.test(text)) return null;
    let standard = text.replace(/-/g, '+').replace(/_/g, '/').replace(/=+$/, '');
    if (standard.length % 4 === 1) return null;
    standard += '='.repeat((4 - (standard.length % 4)) % 4);
    try {
        return Uint8Array.from(atob(standard), (c) => c.charCodeAt(0));
    } catch {
        return null;
    }
}
