'use strict';

// A product's photo from this phone: sent with its progress, the questions Quelmora asks before it keeps
// anything (each answer sends the photo again with it), then the stored picture with "Desfazer" and the next
// product without a picture. Uses the page's own functions of app.js.

const upload = { code: null, seen: '', file: null, answers: {} };
const answerButton = {
  reduzir: 'Reduzir e guardar',
  outroProduto: 'Guardar mesmo assim',
  substituir: 'Substituir',
  mudou: 'Substituir',
};
const answerParameter = { reduzir: 'reduzir', outroProduto: 'mesmoAssim', substituir: 'substituir', mudou: 'substituir' };

function uploadState(text, { progress = null, question = null, stored = false } = {}) {
  element('envio').hidden = false;
  element('envioTexto').textContent = text;
  element('progresso').hidden = progress === null;
  if (progress !== null) element('progresso').value = progress;
  element('pergunta').hidden = question === null;
  if (question !== null) element('perguntaSim').textContent = question;
  element('guardada').hidden = !stored;
  element('envio').scrollIntoView({ block: 'nearest' });
}

// The fingerprint of the picture the phone shows, which a photo that replaces it sends back.
async function noteShownPicture(code) {
  try {
    const { found, body } = await askJson('/api/foto/' + code);
    if (found && upload.code === code) upload.seen = body.vista;
  } catch (error) {
    failed(error);
  }
}

function showStoredPicture() {
  const image = picture(upload.code, 'tela', 'foto');
  image.src += '?' + Date.now();
  element('imagem').replaceChildren(image);
  noteShownPicture(upload.code);
}

function answered(request) {
  if (request.status === 401 || request.status === 403) return endPairing();
  let body = {};
  try {
    body = JSON.parse(request.responseText);
  } catch (error) {
    // A reply without JSON: its status says enough.
  }
  if (request.status === 200) {
    upload.file = null;
    showStoredPicture();
    return uploadState('Guardada', { stored: true });
  }
  if (request.status === 409 && body.pergunta in answerButton) {
    upload.question = body.pergunta;
    if (body.pergunta === 'substituir' || body.pergunta === 'mudou') upload.seen = body.vista;
    return uploadState(body.texto, { question: answerButton[body.pergunta] });
  }
  upload.file = null;
  uploadState(body.erro || 'O computador recusou a foto (erro ' + request.status + '). Nada foi guardado.');
}

function send() {
  const parameters = new URLSearchParams(Object.assign({ vista: upload.seen }, upload.answers));
  const request = new XMLHttpRequest();
  request.open('POST', '/api/foto/' + upload.code + '?' + parameters);
  request.setRequestHeader('X-Quelmora-Token', formToken);
  request.setRequestHeader('Content-Type', 'application/octet-stream');
  request.upload.addEventListener('progress', (event) => {
    if (event.lengthComputable)
      uploadState('Enviando a foto...', { progress: Math.round((100 * event.loaded) / event.total) });
  });
  request.upload.addEventListener('load', () => uploadState('Guardando...', { progress: 100 }));
  request.addEventListener('load', () => answered(request));
  request.addEventListener('error', () =>
    uploadState('O envio foi interrompido. Confira a rede e tire a foto de novo; nada foi guardado.'));
  uploadState('Enviando a foto...', { progress: 0 });
  request.send(upload.file);
}

async function undo() {
  try {
    const reply = await ask('/api/desfazer', { method: 'POST', headers: { 'X-Quelmora-Token': formToken } });
    const body = await reply.json();
    if (!reply.ok) return uploadState(body.erro);
    showStoredPicture();
    uploadState('Desfeito: a foto anterior voltou.');
  } catch (error) {
    failed(error);
  }
}

document.addEventListener('produtoMostrado', (event) => {
  upload.code = String(event.detail);
  upload.seen = '';
  element('envio').hidden = true;
  noteShownPicture(upload.code);
});
element('foto').addEventListener('change', (event) => {
  if (event.target.files.length === 0) return;
  upload.file = event.target.files[0];
  upload.answers = {};
  event.target.value = '';
  send();
});
element('perguntaSim').addEventListener('click', () => {
  upload.answers[answerParameter[upload.question]] = '1';
  send();
});
element('perguntaNao').addEventListener('click', () => {
  upload.file = null;
  uploadState('Nada foi guardado.');
});
element('desfazer').addEventListener('click', undo);
element('proximoDepoisDaFoto').addEventListener('click', () => nextWithoutPicture(upload.code));
